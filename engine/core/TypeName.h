// Class names as the log lines spell them: demangled, without namespaces.
#pragma once

#include <string>
#include <typeinfo>

std::string TypeNameOf(const std::type_info& type);

template <class T>
std::string TypeNameOf() {
    return TypeNameOf(typeid(T));
}
