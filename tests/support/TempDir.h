// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes, and whole-file reads and writes for the tests that look at what is on disk.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    // Gives the owner back its rights on the directory first, so a test that took them away
    // still leaves nothing behind.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file with `contents`, byte for byte.
void WriteFile(const std::string& path, const std::string& contents);
