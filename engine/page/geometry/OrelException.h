#pragma once
// OrelException: the base of every exception the page model throws. It owns nothing.
// Each area nests an `Exception` class derived from it in the class it concerns, with one or
// more concrete Invalid... classes below that; a concrete class either answers a fixed text
// from What or carries a message built at the throw. Thrown by value, caught by reference.

class OrelException {
public:
    OrelException() = default;
    OrelException(const OrelException&) = default;
    OrelException& operator=(const OrelException&) = default;
    virtual ~OrelException() = default;

    // The message; valid as long as the exception object lives.
    virtual const char* What() const = 0;
};
