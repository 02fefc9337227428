#pragma once
// The temporaries a job makes while it prints (the job file before it is renamed, the render
// buffer's swap files, page pictures before they are renamed): those of this process removed
// when it is interrupted, those of processes no longer running removed at a later start; and
// what the host says meanwhile, which no interrupt waits on for long.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qx::print {

// The leftovers in the machine root's own folders (the spool's job and temporary folders),
// while no process of the root is running a job.
void SweepLeftovers();

// The leftovers in folders of the person's that the job writes into (the port's, the
// pictures'), each held as its name was judged (a descriptor), swept only while no job of any
// machine root writes there, and only the user's own files of the names a job gives its
// temporaries there.
void SweepPersonsFolders(const std::vector<int>& folders);

// From the first call on, a signal that would end the process (SIGHUP, SIGINT, SIGTERM and
// the like, each only while it still had its default action at the first call, neither
// ignored nor handled; not a fault's) removes the temporaries this process has made and then
// ends it as the signal would; a stop from the terminal (SIGTSTP, as long as it too had its
// default action) blanks the line ShowOnTerminal shows, stops the process as the signal would,
// and shows the line again when the process goes on. Call before any thread is started.
void RemoveTemporariesWhenInterrupted();

// What the host says while an interrupt may end it goes out without the watcher's lock: a
// pipe no one reads, or a terminal held by flow control, may keep a telling waiting for ever,
// and the interrupt must still end the process. An interrupt before a telling begins keeps it
// from beginning (the calling thread waits for the process to end); one that comes while a
// telling is under way waits for it, two seconds at most, so that a reader that reads gets
// the words whole.

// Runs `tell`, which says the job is whole, so that an interrupt is handled either before it
// (the process ends by the signal, nothing said) or once it has begun (the process ends with
// status 0, its remaining temporaries removed).
void TellJobWhole(const std::function<void()>& tell);

// Runs `act`, which writes the job where a reader takes it as it comes (standard output), so
// that an interrupt meanwhile, as it ends the process, says on standard error `words` of its
// signal: what the reader has is not the whole job. Words said so are given the time words
// under way are, no more.
void SayIfInterrupted(std::string (*words)(int signal), const std::function<void()>& act);

// Runs `place`, which puts the file `name` in place in the folder whose descriptor is
// `folder`, so that an interrupt is handled either before it (it is not run, and the calling
// thread waits for the process to end) or after it: the file is then removed, through
// `folder`, unless its telling (TellOfPlaced) has got out. The caller keeps the folder open
// until the file is told of.
void PlaceUninterrupted(int folder, const std::string& name, const std::function<void()>& place);

// Runs `make`, which makes the folder `name` in the folder whose descriptor is `folder` for the
// job's pictures and returns 0 or why it could not (an error number), so that an interrupt is
// handled either before it (it is not run, and the calling thread waits for the process to end)
// or after it: a folder made is then known, by its folder's descriptor, its name there and what
// it was when made, until the job ends (RemoveFoldersLeftEmpty). Returns what `make` returned.
int MakeFolderUninterrupted(int folder, const std::string& name, const std::function<int()>& make);

// Removes the folders MakeFolderUninterrupted made, the last made first, each through the
// folder it was made in, and only while it is still the folder made and empty: a job that ends
// without pictures leaves none of the folders it made for them, and a folder that holds
// anything stays. An interrupt removes them as it ends the process; a job that ends on its own
// calls this.
void RemoveFoldersLeftEmpty();

// Runs `tell`, which tells of a file put in place by PlaceUninterrupted: once it has begun,
// the file is kept if the words get out while the interrupt waits for them, and removed if
// they are still waiting when it gives up on them (no one reads them). The files kept are
// then those told of.
void TellOfPlaced(int folder, const std::string& name, const std::function<void()>& tell);

// Writes `line` on the terminal `terminal` in place of the line shown before (none: blanks
// it), as a telling: an interrupt that ends the process blanks it, so that the shell's prompt
// starts on a clean line, and so does a stop from the terminal until the process goes on.
void ShowOnTerminal(int terminal, const std::string& line);

// Called as the process is about to end on its own: returns at once, unless an interrupt is
// being handled, which then ends the process; an interrupt after this call is ignored.
void EndUnlessInterrupted();

} // namespace qx::print
