#pragma once
// Whether a module brought into the process during one LoadLibrary failed to attach (its
// entry function said FALSE, or one of its tables was not its own). Per thread, because
// module constructors run on the thread that calls dlopen; nested loads keep their own.
namespace qx::module {

void NoteModuleFailure();

class LoadWatch {
public:
    LoadWatch();
    ~LoadWatch();
    LoadWatch(const LoadWatch&) = delete;
    LoadWatch& operator=(const LoadWatch&) = delete;
    bool Failed() const;

private:
    int outerFailures_;
};

} // namespace qx::module
