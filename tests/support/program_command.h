// The argument vector that starts one of the project's programs from a test.
//
// A cross build runs its tests under the target's emulator (qemu-user, CMake's
// CMAKE_CROSSCOMPILING_EMULATOR), and a test that forks and execs a program
// of that build must go through the emulator too: the kernel cannot start the
// foreign binary itself. The build passes the emulator's command line as
// CURVEHASH_TEST_EMULATOR, its words separated by spaces;
// without it the program starts directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace curvehash::test {

// Whether the programs of this build start through an emulator.
#ifdef CURVEHASH_TEST_EMULATOR
inline constexpr bool programsRunEmulated = true;
#else
inline constexpr bool programsRunEmulated = false;
#endif

// The emulator's words, then `program`, then `arguments`.
inline std::vector<std::string> programCommand(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
#ifdef CURVEHASH_TEST_EMULATOR
    const std::string_view emulator = CURVEHASH_TEST_EMULATOR;
    for (std::size_t start = 0; start <= emulator.size();) {
        std::size_t end = emulator.find(' ', start);
        if (end == std::string_view::npos) end = emulator.size();
        if (end > start) words.emplace_back(emulator.substr(start, end - start));
        start = end + 1;
    }
#endif
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// Pointers into `words` for execvp, ending in a null pointer; they live as
// long as `words` does.
inline std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace curvehash::test
