#pragma once
// Which branch of the system the uninstaller takes.
namespace vaskorin {

// The Windows 9x family: dependent files are bare names in the driver directory.
bool IsNineXFamily();
// The NT family from version 5 on: the driver goes with its unused files, without asking.
bool IsNtFiveOrLater();

} // namespace vaskorin
