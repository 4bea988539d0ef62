#pragma once
// Asset: a shared data object loaded from data/ (settings modules, item data, loot kinds...).
// The resource store keeps one instance per asset path for the whole run; code that must not
// change an asset works on a copy made with Clone.

#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    // Called once the asset's fields are loaded, and when the store releases it.
    virtual void OnEnable() {}
    virtual void OnDisable() {}

    // Path in the resource store ("Norvo Settings/Debugger"); empty for copies and assets made in code.
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // A deep copy of this asset's own fields (references to other assets stay shared). The copy
    // has no path and is owned by the caller.
    std::unique_ptr<Asset> Clone() const;

    template <class T>
    std::unique_ptr<T> CloneAs() const {
        auto copy = Clone();
        if (auto* t = dynamic_cast<T*>(copy.get())) {
            copy.release();
            return std::unique_ptr<T>(t);
        }
        return nullptr;
    }

private:
    std::string path_;
};

}  // namespace engine
