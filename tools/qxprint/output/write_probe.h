#pragma once
// Whether a file can be made and written in a folder, or put in place there, learnt by making
// one and removing it again: the one test of writing in a folder that holds for every user,
// root included, and every file system, /proc included.
#include <cstddef>
#include <functional>
#include <string>

namespace qx::print {

// What a probe of a folder found: 0, or the error number that making a file there, writing a
// byte into it or removing it again failed with; and whether the file stays, for it could not
// be removed (it is then noted among the process's temporaries left, RemoveOrNoteLeft).
struct Probed {
    int error = 0;
    bool stays = false;
};

// Makes a file in the folder (a descriptor), writes a byte into it and removes it. The file
// has no name where the folder's file system makes files without one; elsewhere it is made as
// NamedWriteProbe makes it.
Probed WriteProbe(int folder);

// The same with a file named as a job's temporary (".qx-job0-XXXXXX.tmp"), which is removed
// by its name, as the job's files are: should the process be killed before it removes it, the
// next job that writes into the folder sweeps it.
Probed NamedWriteProbe(int folder);

// 0, or why a new file in the folder (a descriptor) could not take a name no file has there
// without perhaps replacing one put there meanwhile: EOPNOTSUPP where the folder's file system
// has neither links nor a rename that keeps a file already there. The file is made, and given a
// second name, as `name` is with its six characters before the last `kept` chosen; both go
// again, and a name that cannot is noted among the temporaries left.
int PlacingProbe(int folder, const std::string& name, size_t kept);

// Called while the file is in the folder, before it is removed; a test stops the process
// there. Empty: nothing is called.
void SetWriteProbeHookForTests(std::function<void()> hook);

} // namespace qx::print
