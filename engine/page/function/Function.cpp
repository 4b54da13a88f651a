/*
 * Builds function objects from PDF objects and supplies the checks their classes share.
 * CreateFunction finds the dictionary, picks the class by FunctionType and lets its constructor
 * validate the rest. Malformed input leaves by exception, whereas a function that reports itself
 * not OK comes back as null, so callers must handle both. One FunctionBuild travels through nested
 * builds and carries their common tally.
 */
#include "engine/page/function/Function.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/function/ExponentialFunction.h"
#include "engine/page/function/IdentityFunction.h"
#include "engine/page/function/PostScriptFunction.h"
#include "engine/page/function/SampledFunction.h"
#include "engine/page/function/StitchingFunction.h"

#include <cmath>
#include <memory>

using function_limits::kMaxArity;

Function::InvalidFunction::InvalidFunction(const std::string& message) : message_("Invalid Function: " + message) {}

void Function::Fail(const std::string& message) { throw InvalidFunction(message); }

double Function::Clip(double value, double low, double high)
{
    // NaN needs its own test: it compares false with both bounds and would otherwise be returned
    // unchanged.
    if (std::isnan(value) || value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

bool Function::NumberAt(CosObjRef array, int index, double& value)
{
    CosObjRef element;
    CosArrayGet(element, array, index);
    int type = CosGetType(element);
    // On failure the caller's value stays as it was, so defaults survive until the caller decides
    // what to do.
    if (type != kCosTypeInteger && type != kCosTypeReal)
        return false;
    value = CosGetNumber(element);
    return true;
}

void Function::Init(CosObjRef dict)
{
    CosObjRef domain;
    CosDictGet(domain, dict, "Domain");
    if (CosGetType(domain) != kCosTypeArray)
        Fail("Function is missing domain");
    // Entries are taken as pairs of minimum and maximum, and an odd one at the end is ignored:
    // five entries give two inputs.
    int inputs = CosArrayGetCount(domain) / 2;
    // The check must come before the loop, since domain_ has room for kMaxArity pairs only.
    if (inputs > kMaxArity)
        Fail("Functions with more than " + std::to_string(kMaxArity) + " inputs are unsupported");
    inputs_ = inputs;
    for (int i = 0; i < inputs_; ++i)
        if (!NumberAt(domain, 2 * i, domain_[i][0]) || !NumberAt(domain, 2 * i + 1, domain_[i][1]))
            Fail("Illegal value in function domain array");

    hasRange_ = false;
    outputs_ = 0;
    CosObjRef range;
    CosDictGet(range, dict, "Range");
    // Range is optional here. Without it outputs_ stays 0, and the derived class has to find its
    // own output count, as ExponentialFunction does.
    if (CosGetType(range) != kCosTypeArray)
        return;
    hasRange_ = true;
    int outputs = CosArrayGetCount(range) / 2;
    if (outputs > kMaxArity)
        Fail("Functions with more than " + std::to_string(kMaxArity) + " outputs are unsupported");
    outputs_ = outputs;
    for (int j = 0; j < outputs_; ++j)
        if (!NumberAt(range, 2 * j, range_[j][0]) || !NumberAt(range, 2 * j + 1, range_[j][1]))
            Fail("Illegal value in function range array");
}

Function* CreateFunction(CosObjRef functionObject)
{
    // A new tally for each top-level build; nested builds must use the other overload, or their
    // functions would escape the limit.
    FunctionBuild build;
    return CreateFunction(functionObject, build);
}

Function* CreateFunction(CosObjRef functionObject, FunctionBuild& build)
{
    // Counted before the object is looked at, so "Identity" and functions that later fail count
    // too. As the tally is shared, the limit applies to the whole tree of sub-functions and not to
    // one level.
    if (++build.functions > PageLimitsInForce().maxFunctionsPerBuild)
        throw Function::InvalidFunction("Function has too many subfunctions");

    CosObjRef dict;
    switch (CosGetType(functionObject)) {
    case kCosTypeStream:
        // A stream carries its entries in its own dictionary, so both forms are read alike from
        // here on. The constructors still get the original object, because sampled and calculator
        // functions keep their data in the stream.
        CosStreamGetDict(dict, functionObject);
        break;
    case kCosTypeDict:
        dict = functionObject;
        break;
    case kCosTypeName: {
        std::string name;
        CosGetName(name, functionObject);
        if (name == "Identity")
            return new IdentityFunction();
        break;  // an empty dictionary: no FunctionType
    }
    default:
        throw Function::InvalidFunction("Expected function dictionary or stream");
    }

    CosObjRef typeObject;
    CosDictGet(typeObject, dict, "FunctionType");
    if (CosGetType(typeObject) != kCosTypeInteger)
        throw Function::InvalidFunction("Function type is missing or wrong type");

    std::unique_ptr<Function> function;
    int type = CosGetInt(typeObject);
    switch (type) {
    case 0:
        function = std::make_unique<SampledFunction>(functionObject, dict, build);
        break;
    case 2:
        function = std::make_unique<ExponentialFunction>(functionObject, dict);
        break;
    case 3:
        function = std::make_unique<StitchingFunction>(functionObject, dict, build);
        break;
    case 4:
        function = std::make_unique<PostScriptFunction>(functionObject, dict);
        break;
    default: {
        // The one character '0' + type: the digit itself for the types 1 and 5 to 9.
        char digit = static_cast<char>(static_cast<unsigned>('0') + static_cast<unsigned>(type));
        throw Function::InvalidFunction(std::string("Unimplemented function type: ") + digit);
    }
    }
    // The unique_ptr frees the rejected function on this return.
    if (!function->IsOk())
        return nullptr;
    return function.release();
}
