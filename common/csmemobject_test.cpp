/*
 * Exercises memory objects through both the flat CS functions and the class methods: state
 * changes, status codes, alignment, resizing, copying and damage detection. Most tests get their
 * objects from Allocated, whose smart pointer hands them to CSDisposeMemory at scope end. Tests
 * that take locks release them before that point, because a locked object refuses disposal. The
 * heap check looks at every live object in the process, so a test that damages one must repair it
 * before it ends.
 */
#include "common/csmemapi.h"
#include "common/csmemheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Lets unique_ptr end an object through the flat function rather than a plain delete; the returned
// status is dropped.
struct DisposeMemory {
    void operator()(CSMemObject* object) const { CSDisposeMemory(object); }
};
using MemoryPtr = std::unique_ptr<CSMemObject, DisposeMemory>;

MemoryPtr Allocated(DWORD size, CSMemOSAlign align = CSMemAlignNone, void* user = nullptr)
{
    CSMemObject* object = nullptr;
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_EQ(CSAllocMemory(size, align, &object, user), 0);
    return MemoryPtr(object);
}

CSMemObject* StoredBackPointer(const BYTE* address)
{
    CSMemObject* stored = nullptr;
    // Reads the same slot that the heap object fills, directly below the user address.
    std::memcpy(&stored, address - CSMemHeapObject::kBackPointerBytes, sizeof(stored));
    return stored;
}

TEST(CSMemObjectTest, ZeroSizedObjectLocksUnlocksAndReportsSizeZero)
{
    MemoryPtr object = Allocated(0);
    BYTE* address = nullptr;
    ASSERT_EQ(CSLockMemory(object.get(), &address), 0);
    EXPECT_NE(address, nullptr);
    EXPECT_EQ(CSIsLocked(object.get()), CSMEM_LOCKED);
    // Starts at a value that is neither the expected size nor 0, so a call that writes nothing is
    // noticed.
    DWORD size = 99;
    EXPECT_EQ(CSSizeMemory(object.get(), &size), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(CSUnlockMemory(object.get()), 0);
    EXPECT_EQ(CSIsLocked(object.get()), 0);
    EXPECT_EQ(object->Dispose(), 0);
    // The first Dispose only cleared the zero flag. The object is now empty, and a second one
    // finds nothing to release.
    EXPECT_EQ(object->Dispose(), CSMEM_NOT_ALLOCATED);
}

struct StatusCase {
    const char* name;
    // Receives a fresh 16-byte object with CSMemAlign4 and returns the status of its last call;
    // earlier calls in it only set the scene.
    std::function<int32_t(CSMemObject&)> act;
    int32_t expected;
};

TEST(CSMemObjectTest, EachMisuseGivesItsStatus)
{
    BYTE* address = nullptr;
    DWORD size = 0;
    // The order of checks in the class shows in the results. Code 6 is one past CSMemAlign64 and
    // is refused as out of range before the comparison with the current alignment, while
    // CSMemAlign8 is a legal code and fails only because the block already has CSMemAlign4.
    const std::vector<StatusCase> cases = {
        {"allocate twice", [](CSMemObject& o) { return o.Allocate(8, CSMemAlignNone); }, CSMEM_ALREADY_ALLOCATED},
        {"realloc locked", [&](CSMemObject& o) { o.Lock(&address); return o.ReAllocate(32, CSMemAlignNone); }, CSMEM_LOCKED},
        {"dispose locked", [&](CSMemObject& o) { o.Lock(&address); return o.Dispose(); }, CSMEM_LOCKED},
        {"unlock unlocked", [](CSMemObject& o) { return o.Unlock(); }, CSMEM_NOT_LOCKED},
        {"realloc alignment change", [](CSMemObject& o) { return o.ReAllocate(32, CSMemAlign8); }, CSMEM_ALIGNMENT_CHANGE},
        {"realloc alignment out of range", [](CSMemObject& o) { return o.ReAllocate(32, CSMemOSAlign(6)); }, CSMEM_BAD_ALIGNMENT},
        {"lock after dispose", [&](CSMemObject& o) { o.Dispose(); return o.Lock(&address); }, CSMEM_NOT_ALLOCATED},
        {"size after dispose", [&](CSMemObject& o) { o.Dispose(); return o.GetSize(&size); }, CSMEM_NOT_ALLOCATED},
        {"dispose twice", [](CSMemObject& o) { o.Dispose(); return o.Dispose(); }, CSMEM_NOT_ALLOCATED},
        {"copy from null", [](CSMemObject& o) { return o.Copy(nullptr); }, CSMEM_INVALID_OBJECT},
        {"lock into null", [](CSMemObject& o) { return o.Lock(nullptr); }, CSMEM_BAD_ARGUMENT},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPtr object = Allocated(16, CSMemAlign4);
        EXPECT_EQ(c.act(*object), c.expected);
        // Drops the locks some cases leave behind, so that the object can be disposed of. For an
        // unlocked or empty object the first Unlock fails and the loop ends at once.
        while (object->Unlock() == 0) {
        }
    }
}

TEST(CSMemObjectTest, AllocateRejectsAnAlignmentOutOfRangeAndKeepsTheObjectUsable)
{
    // The two values just outside the legal codes 0 to 5. The refusal comes before any state
    // changes, so the next Allocate on the same object succeeds.
    for (const auto align : {CSMemOSAlign(-1), CSMemOSAlign(6)}) {
        MemoryPtr object(CSMemObjectFactory(nullptr));
        EXPECT_EQ(object->Allocate(16, align), CSMEM_BAD_ALIGNMENT);
        EXPECT_EQ(object->Allocate(16, CSMemAlign64), 0);
    }
}

TEST(CSMemObjectTest, FlatFunctionsRejectANullObject)
{
    BYTE* address = nullptr;
    DWORD size = 0;
    CSMemObject* none = nullptr;
    EXPECT_EQ(CSLockMemory(nullptr, &address), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSUnlockMemory(nullptr), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSValidMemory(nullptr), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSIsLocked(nullptr), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSSizeMemory(nullptr, &size), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSDisposeMemory(nullptr), CSMEM_INVALID_OBJECT);
    // Here the handle itself is null, not the pointer to it; the next line passes a null
    // out-pointer and gets the other status.
    EXPECT_EQ(CSReAllocMemory(8, CSMemAlignNone, &none), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSAllocMemory(8, CSMemAlignNone, nullptr, nullptr), CSMEM_BAD_ARGUMENT);
}

TEST(CSMemObjectTest, EveryAlignmentGivesAnAlignedAddressWithTheBackPointerBeforeIt)
{
    // Indexed by alignment code. Code 0 has 1 here, though GetAlignNum gives 0 for it, because the
    // value is used as a divisor below.
    const DWORD expected[] = {1, 1, 2, 4, 8, 64};
    int owner = 0;
    for (int code = CSMemAlignNone; code <= CSMemAlign64; ++code) {
        SCOPED_TRACE(code);
        MemoryPtr object = Allocated(24, CSMemOSAlign(code), &owner);
        BYTE* address = nullptr;
        ASSERT_EQ(CSLockMemory(object.get(), &address), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(address) % expected[code], 0u);
        EXPECT_EQ(StoredBackPointer(address), object.get());
        void* user = nullptr;
        EXPECT_EQ(CSGetUserPointer(address, &user), 0);
        EXPECT_EQ(user, &owner);
        // Fills every user byte, then checks the object again: if the user range overlapped the
        // back pointer, the check would fail.
        std::memset(address, 0xEE, 24);
        EXPECT_EQ(CSValidMemory(object.get()), 0);
        CSUnlockMemory(object.get());
    }
}

TEST(CSMemObjectTest, SizeIsTheSizeAskedForNotTheAllocatorsRoundedSize)
{
    // Mostly odd sizes that an allocator is likely to round up, so reporting its usable size would
    // show.
    for (const DWORD size : {1u, 3u, 13u, 100u, 4097u}) {
        MemoryPtr object = Allocated(size, CSMemAlign64);
        DWORD reported = 0;
        EXPECT_EQ(CSSizeMemory(object.get(), &reported), 0);
        EXPECT_EQ(reported, size);
    }
}

// Whether the block really moves is up to the allocator, so several sizes are tried, growing and
// then shrinking. Each one is at least 64, which keeps the whole pattern within the bytes that
// must survive.
TEST(CSMemObjectTest, ReAllocateKeepsDataAndBackPointerWhenTheAlignedOffsetMoves)
{
    MemoryPtr object = Allocated(64, CSMemAlign64);
    BYTE* address = nullptr;
    ASSERT_EQ(CSLockMemory(object.get(), &address), 0);
    for (int i = 0; i < 64; ++i)
        address[i] = static_cast<BYTE>(i);
    // Must come before the resize, which is refused while any lock is held.
    CSUnlockMemory(object.get());

    CSMemObject* handle = object.get();
    for (const DWORD size : {200u, 5000u, 70000u, 100u}) {
        SCOPED_TRACE(size);
        // CSMemAlignNone keeps the 64-byte alignment, as the modulo check below confirms.
        ASSERT_EQ(CSReAllocMemory(size, CSMemAlignNone, &handle), 0);
        ASSERT_EQ(CSLockMemory(handle, &address), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(address) % 64, 0u);
        EXPECT_EQ(StoredBackPointer(address), handle);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(address[i], i);
        DWORD reported = 0;
        CSSizeMemory(handle, &reported);
        EXPECT_EQ(reported, size);
        CSUnlockMemory(handle);
    }
}

// Walks the object from allocated to zero-sized and back. The second resize finds no storage and
// so goes through AllocateStorage instead of ReAllocateStorage.
TEST(CSMemObjectTest, ReAllocateToZeroMakesAnAllocatedObjectZeroSizedAndUnlocked)
{
    MemoryPtr object = Allocated(32, CSMemAlign8);
    ASSERT_EQ(object->ReAllocate(0, CSMemAlignNone), 0);
    EXPECT_EQ(object->IsLocked(), 0);
    DWORD size = 1;
    EXPECT_EQ(object->GetSize(&size), 0);
    EXPECT_EQ(size, 0u);
    BYTE* address = nullptr;
    EXPECT_EQ(object->Lock(&address), 0);
    EXPECT_EQ(object->Unlock(), 0);
    ASSERT_EQ(object->ReAllocate(40, CSMemAlignNone), 0);
    EXPECT_EQ(object->GetSize(&size), 0);
    EXPECT_EQ(size, 40u);
}

TEST(CSMemObjectTest, LockCountStopsAtItsCeilingWithoutCorruptingTheState)
{
    MemoryPtr object = Allocated(8);
    BYTE* address = nullptr;
    // kLockMask is 0x3FFF, so this takes 16383 locks, the most that fit in the count.
    for (int i = 0; i < CSMemObject::kLockMask; ++i)
        ASSERT_EQ(object->Lock(&address), 0) << i;
    // One more would make the count 0x4000, which SetLockCount masks to 0, and the object would
    // look unlocked. The out-pointer is null because Lock clears it before testing the ceiling.
    EXPECT_EQ(object->Lock(&address), CSMEM_LOCKED);
    EXPECT_EQ(address, nullptr);
    DWORD size = 0;
    EXPECT_EQ(object->GetSize(&size), 0);
    EXPECT_EQ(size, 8u);
    for (int i = 0; i < CSMemObject::kLockMask; ++i)
        ASSERT_EQ(object->Unlock(), 0) << i;
    // The refused lock was not counted, so exactly 16383 unlocks bring the count to 0 and this one
    // is too many.
    EXPECT_EQ(object->Unlock(), CSMEM_NOT_LOCKED);
    EXPECT_EQ(object->Dispose(), 0);
}

TEST(CSMemObjectTest, CopyMovesTheSmallerSizeFromTheSource)
{
    MemoryPtr source = Allocated(8);
    MemoryPtr target = Allocated(4);
    BYTE* bytes = nullptr;
    source->Lock(&bytes);
    std::memcpy(bytes, "ABCDEFGH", 8);
    source->Unlock();

    EXPECT_EQ(target->Copy(source.get()), 0);
    target->Lock(&bytes);
    EXPECT_EQ(std::memcmp(bytes, "ABCD", 4), 0);
    target->Unlock();
    // Copy takes a lock on each side, and both must be gone afterwards.
    EXPECT_EQ(target->IsLocked(), 0);
    EXPECT_EQ(source->IsLocked(), 0);
}

TEST(CSMemObjectTest, CopyFailsCleanlyWhenTheSourceCannotBeLocked)
{
    MemoryPtr source = Allocated(8);
    MemoryPtr target = Allocated(8);
    BYTE* bytes = nullptr;
    // With the source at its lock ceiling, Copy passes the size checks and locks the target, then
    // fails on the source. That is the path on which the target's lock could be left behind.
    for (int i = 0; i < CSMemObject::kLockMask; ++i)
        source->Lock(&bytes);
    EXPECT_EQ(target->Copy(source.get()), CSMEM_LOCKED);
    EXPECT_EQ(target->IsLocked(), 0);
    while (source->Unlock() == 0) {
    }
    // This source fails earlier, when its size is asked for, before either side is locked.
    MemoryPtr unallocated(CSMemObjectFactory(nullptr));
    EXPECT_EQ(target->Copy(unallocated.get()), CSMEM_NOT_ALLOCATED);
}

TEST(CSMemObjectTest, DamagedBackPointerIsFoundByTheObjectAndTheHeapCheck)
{
    MemoryPtr object = Allocated(16, CSMemAlign4);
    // Also proves that no object still alive was damaged beforehand; otherwise the failure below
    // would mean nothing.
    EXPECT_EQ(CSValidHeap(), 0);
    BYTE* address = nullptr;
    ASSERT_EQ(CSLockMemory(object.get(), &address), 0);
    BYTE saved[CSMemHeapObject::kBackPointerBytes];
    BYTE* backPointer = address - sizeof(saved);
    std::memcpy(saved, backPointer, sizeof(saved));

    // Flipping bits in the last byte of the back pointer always changes it, so it can no longer
    // equal the object's address.
    address[-1] ^= 0x5A; // an underrun by one byte
    EXPECT_EQ(CSValidMemory(object.get()), CSMEM_STORAGE_INVALID);
    EXPECT_EQ(CSValidHeap(), CSMEM_HEAP_INVALID);
    void* user = nullptr;
    EXPECT_EQ(CSGetUserPointer(address, &user), CSMEM_INVALID_OBJECT);

    // The check rereads the stored pointer each time, so putting the bytes back makes the heap
    // valid again.
    std::memcpy(backPointer, saved, sizeof(saved));
    EXPECT_EQ(CSValidHeap(), 0);
    CSUnlockMemory(object.get());
}

TEST(CSMemObjectTest, UserPointerOfAnAddressNotHandedOutIsRefused)
{
    MemoryPtr object = Allocated(64, CSMemAlign8);
    BYTE* address = nullptr;
    ASSERT_EQ(CSLockMemory(object.get(), &address), 0);
    // The object's own pointer placed inside its data does not make an inner address its own.
    CSMemObject* spoof = object.get();
    // With 8-byte pointers the spoof fills offsets 8 to 15, just before address + 16. The lookup
    // thus finds a live object, and only the comparison with its real user address rejects the
    // inner one.
    std::memcpy(address + 8, &spoof, sizeof(spoof));
    void* user = &user;
    EXPECT_EQ(CSGetUserPointer(address + 16, &user), CSMEM_INVALID_OBJECT);

    std::vector<BYTE> foreign(64, 0);
    // The offset keeps the read of the preceding bytes inside the vector. They are all zero, and a
    // null pointer is never registered.
    EXPECT_EQ(CSGetUserPointer(foreign.data() + 16, &user), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSGetUserPointer(nullptr, &user), CSMEM_INVALID_OBJECT);
    EXPECT_EQ(CSGetUserPointer(address, nullptr), CSMEM_BAD_ARGUMENT);
    CSUnlockMemory(object.get());
}

TEST(CSMemObjectTest, DisposeMemoryDestroysAnObjectThatWasNeverAllocated)
{
    CSMemObject* object = nullptr;
    // Code 9 is out of range, so allocation fails, yet an object is still handed out. The caller
    // owns it and must pass it to CSDisposeMemory even after an error.
    EXPECT_EQ(CSAllocMemory(16, CSMemOSAlign(9), &object, nullptr), CSMEM_BAD_ALIGNMENT);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CSDisposeMemory(object), CSMEM_NOT_ALLOCATED);
}

TEST(CSMemObjectTest, FreeMemoryIsReported)
{
    // The amount depends on the machine, so only a non-zero answer can be expected.
    EXPECT_GT(CSGetFreeMemory(), 0u);
}

} // namespace
