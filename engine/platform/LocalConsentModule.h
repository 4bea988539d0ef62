#pragma once
// The consent module's local stand-in. Where consent applies (or is undetermined or not set) and the player
// has not answered before, it opens its dialog; the answer is kept in the preferences store
// under "PLATFORM_CONSENT_ANSWER" (1 accepted, 0 declined) and later launches use it without
// asking. Headless, the dialog answers itself after a short delay as its settings say (accept by
// default), or stays open for a test to press Accept or Decline. Where consent does not apply,
// ads are allowed at once and no dialog opens.

#include <memory>

#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformSettings.h"

namespace engine {

class MainThreadQueue;

class LocalConsentModule : public ConsentModule {
public:
    static constexpr const char* AnswerKey = "PLATFORM_CONSENT_ANSWER";

    LocalConsentModule(std::unique_ptr<ConsentSettings> settings, MainThreadQueue& queue, bool headless);
    ~LocalConsentModule() override;

    void Initialize(ConsentUserStatus status) override;
    bool IsInitialized() const override { return initialized_; }
    bool IsAdConsentGranted() const override { return granted_; }
    bool IsConsentKnown() const override { return known_; }
    bool IsActive() const override { return open_; }
    void Show() override;
    void Accept() override { Answer(true); }
    void Decline() override { Answer(false); }
    ConsentDialogView Dialog() const override { return ConsentDialogView{open_}; }

private:
    void Open();
    void Answer(bool accepted);

    std::unique_ptr<ConsentSettings> settings_;
    MainThreadQueue& queue_;
    bool headless_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool initialized_ = false;
    bool granted_ = false;
    bool known_ = false;
    bool open_ = false;
    int openCount_ = 0;  // a headless answer is for the dialog it was posted for
};

}  // namespace engine
