/*
 * Keeps reference-counted strings in a vector, where an atom is the slot's index plus 0xC000.
 * Adding a string that is present raises its count; a new one takes a free slot or, failing that,
 * grows the vector. Slots are reused but never erased, so a live atom keeps its number. One mutex
 * guards the table in all three functions.
 */
#include "platform/win/atom.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/wide_string.h"

namespace {

constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kMaxAtomLength = 255;

struct AtomEntry {
    std::u16string name;
    // 0 marks a free slot; its old name stays behind but is ignored by lookups.
    DWORD references = 0;
};

std::mutex atomsLock;
std::vector<AtomEntry> atoms; // index + kFirstAtom is the atom

} // namespace

ATOM GlobalAddAtomW(LPCWSTR name)
{
    const std::u16string_view text = qx::View(name);
    if (text.empty() || text.size() >= kMaxAtomLength)
        return 0;
    std::lock_guard lock(atomsLock);
    // Live entries are searched before a free slot is taken, so that one string never gets two
    // atoms.
    auto found = std::find_if(atoms.begin(), atoms.end(), [&](const AtomEntry& entry) {
        return entry.references != 0 && qx::EqualsNoCase(entry.name, text);
    });
    if (found == atoms.end()) {
        found = std::find_if(atoms.begin(), atoms.end(), [](const AtomEntry& entry) { return entry.references == 0; });
        if (found == atoms.end()) {
            // 0x10000 - 0xC000 allows 0x4000 slots, so the highest atom is 0xFFFF and still fits
            // in 16 bits.
            if (atoms.size() >= 0x10000 - kFirstAtom)
                return 0;
            found = atoms.insert(atoms.end(), AtomEntry{});
        }
        found->name = text;
    }
    ++found->references;
    return static_cast<ATOM>(kFirstAtom + (found - atoms.begin()));
}

ATOM GlobalDeleteAtom(ATOM atom)
{
    std::lock_guard lock(atomsLock);
    if (atom >= kFirstAtom && size_t{atom} - kFirstAtom < atoms.size() && atoms[atom - kFirstAtom].references > 0)
        --atoms[atom - kFirstAtom].references;
    return 0;
}

UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int characters)
{
    std::lock_guard lock(atomsLock);
    if (atom < kFirstAtom || size_t{atom} - kFirstAtom >= atoms.size() || buffer == nullptr || characters <= 0)
        return 0;
    const AtomEntry& entry = atoms[atom - kFirstAtom];
    if (entry.references == 0)
        return 0;
    qx::CopyBounded(buffer, static_cast<size_t>(characters), entry.name);
    // One place goes to the terminator: a name of 5 characters and a buffer of 4 give 3.
    return static_cast<UINT>(std::min<size_t>(entry.name.size(), static_cast<size_t>(characters - 1)));
}
