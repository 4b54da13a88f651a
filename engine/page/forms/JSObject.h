#pragma once
// JSObject, JSValue, JSSimpleFunction: what the tiny form-script reader makes of a call such
// as a calculate script: a call has a name and an ordered list of arguments, each a value
// token (kept exactly as written, quotes included) or another call. A call owns its
// arguments; whoever parsed the top call owns it. Nothing here runs a script. Throws only on
// allocation failure.
#include <memory>
#include <string>
#include <vector>

class JSSimpleFunction;

class JSObject {
public:
    JSObject() = default;
    JSObject(const JSObject&) = delete;
    JSObject& operator=(const JSObject&) = delete;
    virtual ~JSObject() = default;

    // The text of a value; empty for anything else.
    virtual std::string GetText() const { return {}; }
    // The object as a call, or null.
    virtual JSSimpleFunction* AsFunction() { return nullptr; }
};

class JSValue : public JSObject {
public:
    explicit JSValue(std::string text) : text(std::move(text)) {}

    std::string GetText() const override { return text; }

    std::string text;
};

class JSSimpleFunction : public JSObject {
public:
    explicit JSSimpleFunction(std::string name) : name(std::move(name)) {}

    JSSimpleFunction* AsFunction() override { return this; }

    std::string name;
    std::vector<std::unique_ptr<JSObject>> arguments;
};
