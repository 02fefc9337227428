#pragma once
// Fixtures of the printer-services tests: printers whose jobs land in a directory, the
// stored jobs of the module, a module of test resources, and a script that answers the
// services' dialogs and records what appeared and what was printed, in order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/window/winuser.h"

namespace qx::services::test {

using Bytes = std::vector<uint8_t>;

inline constexpr char kQx7[] = "KV QX7 Series Printer";
inline constexpr char kQx5[] = "KV QX5 Printer";
// Printers of the test resources (see testres/models.txt).
inline constexpr char kKindsA[] = "KV Test Kinds A";
inline constexpr char kKindsB[] = "KV Test Kinds B";
inline constexpr char kKindsC[] = "KV Test Kinds C";

// Adds printer `name` of driver `driver`; its jobs go to files in the returned directory.
std::filesystem::path AddPrinter(const std::string& name, const std::string& driver);
// The jobs that arrived in the directory, oldest first.
std::vector<Bytes> JobsIn(const std::filesystem::path& directory);

// A stored job of the module (type 2830); empty when missing.
Bytes StoredJob(unsigned id);

// Switches the services to the test resources (dialogs 1659, 190, 1660-1663, 1665 and
// the test models and jobs), or back to the module's own.
void UseTestResources(bool on);

// The dialog a window is, found by an item only it has; 0 for none.
int DialogIdOf(HWND dialog);

// Answers each dialog as it appears: the action gets the dialog id, its window and how
// often it was asked for this window (from 0), and returns whether it did something; when
// it does nothing, the dialog is closed and then cancelled as with nobody there. The log holds "dialog <id>" and, for the jobs that arrived
// in `jobs` before it, "job <stored id>", "pml" (a 2048-byte PML job) or "job ?".
class DialogScript {
public:
    using Action = std::function<bool(int dialog, HWND window, int round)>;
    DialogScript(std::filesystem::path jobs, Action action);
    ~DialogScript();
    // The log, with the jobs that arrived after the last dialog.
    std::vector<std::string> Log();

private:
    void NoteJobs();

    std::filesystem::path jobs_;
    Action action_;
    size_t seenJobs_ = 0;
    std::map<HWND, int> rounds_;
    std::vector<std::string> log_;
};

// Clicks the dialog's item.
void Press(HWND dialog, int item);

} // namespace qx::services::test
