// Inside the renderer: shader programs and buffers on the current GL ES 3.0 context. Names are
// plain unsigned integers here so that only the .cpp files include the GL headers.
#pragma once

#include <string>

namespace gl_util {

// Compiles and links a program from "#version 300 es" sources; a failure is a programmer
// error: it is logged with the driver's message and the program is 0.
unsigned MakeProgram(const char* name, const std::string& vertex, const std::string& fragment);
int Uniform(unsigned program, const char* name);
// A buffer's contents replaced, growing its store as needed.
void Upload(unsigned target, unsigned buffer, const void* data, size_t bytes, size_t& capacity);

} // namespace gl_util
