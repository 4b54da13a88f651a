#pragma once
// Base of every failure of the PDF reader. The concrete classes are nested in the class they
// concern (CosDoc::InvalidPDFFile, CosObj::InvalidCosObject, CosStream::UnknownFilter ...) and
// are thrown by value, caught by reference.
#include <string>
#include <utility>

class CosException {
public:
    virtual const char* what() const noexcept = 0;
    virtual ~CosException() = default;
};

// A CosException whose message is fixed when it is thrown.
template <class Base>
class CosMessageException : public Base {
public:
    explicit CosMessageException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
