/*
 * Reduces a type's name to its class, starting from the raw name when demangling fails.
 */
#include "engine/core/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 ? demangled.get() : type.name();
    // Searching back from the first '<' leaves template arguments whole: a::Box<b::C> gives
    // Box<b::C>.
    size_t end = name.find('<');
    size_t colon = name.rfind("::", end);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
