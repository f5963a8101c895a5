/*
 * Turns the text of an answer into a map of numbers, or into a one-line reason for refusing it. It
 * is all or nothing: the first bad entry refuses the whole document, so a caller never gets part
 * of one.
 */
#include "platform/remoteconfig/RemoteConfigDocument.h"

#include "engine/core/EchoInput.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>

namespace {
// For messages only: the stream's default keeps six significant digits, so 0.1234567 reads
// 0.123457.
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

RemoteConfigDocument Refused(std::string why) { return {std::nullopt, std::move(why)}; }
} // namespace

RemoteConfigDocument ParseRemoteConfigDocument(std::string_view body,
                                               const RemoteValueRanges& ranges) {
    // Without exceptions: a number too large for a double also reads as a refused document.
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Refused("the answer is not valid JSON");
    if (!doc.is_object()) return Refused("the answer is not a JSON object");
    std::map<std::string, double> values;
    for (auto& [key, value] : doc.items()) {
        const std::string quoted = "\"" + EchoInput(key) + "\"";
        // NAN stands for strings, booleans, null and nested values, so the finite test below
        // refuses them too.
        double number = value.is_number() ? value.get<double>() : NAN;
        if (!std::isfinite(number))
            return Refused("the value of " + quoted + " is not a finite number");
        // Both ends pass: for a range of 10 to 60, 60 is accepted and 61 is refused.
        if (auto range = ranges.find(key);
            range != ranges.end() && !(number >= range->second.min && number <= range->second.max))
            return Refused("the value of " + quoted + " (" + Number(number) + ") is not from " +
                           Number(range->second.min) + " to " + Number(range->second.max));
        values[key] = number;
    }
    return {std::move(values), {}};
}
