#pragma once
// The type registry (being built): every component and asset type registers its full name,
// base, factory, fields, events and methods.

#include <string>

namespace engine {

class TypeInfo {
public:
    explicit TypeInfo(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

}  // namespace engine
