#pragma once

#include <string>

// A shared library opened at first use instead of linked, so that loading it
// (and what it brings with it) does not delay the window's first paint.
// Functions are looked up by name into pointers of their declared types; the
// first thing that fails is kept as the problem, for a sentence to the user.
class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char *soname);

    // Sets pointer to the function, or leaves it null and notes the miss.
    template <typename Function>
    void resolve(Function *&pointer, const char *name)
    {
        pointer = reinterpret_cast<Function *>(symbol(name));
    }

    bool isOpen() const { return m_problem.empty(); }
    const std::string &problem() const { return m_problem; }

private:
    void *symbol(const char *name);

    std::string m_soname;
    void *m_handle = nullptr;
    std::string m_problem;
};
