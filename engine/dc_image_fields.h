/*
 * Walks the fields of a device context in image order and hands each to a visitor with its byte
 * offset. The writing and reading entry points both run this one list, so the two directions
 * cannot drift apart. The offsets belong to the stored image and not to the structure in memory.
 * Fields follow each other without padding, so changing the size of one moves all that come after
 * it.
 */
#pragma once
// The stored image of a DeviceContext, as one list of (image offset, field). A visitor
// gets Value(offset, field) for numbers and byte arrays and Pointer(offset, field) for
// pointers and handles, which the image holds as a 4-byte 0.
#include "inc/device_context.h"

namespace qx::engine {

// Record is a const DeviceContext when the image is written and a plain one when it is read, which
// lets one body serve both.
template <class Visitor, class Record>
void VisitDeviceContextImage(Visitor& v, Record& dc)
{
    v.Value(0, dc.wValid);
    // A pointer takes 4 bytes here, from 2 up to 6, whatever its size in the running process.
    v.Pointer(2, dc.pJobData);
    v.Value(6, dc.wSize);
    v.Pointer(8, dc.pPrinter);
    v.Value(12, dc.szDocName);
    v.Value(140, dc.dwJobState);
    v.Value(144, dc.lLastError);
    v.Value(148, dc.dwSpoolMode);
    v.Value(152, dc.dwSpoolerByName);
    v.Value(156, dc.dwCancelSelector);
    v.Pointer(160, dc.hRenderDevice);
    v.Value(164, dc.dwVPJobToken);
    v.Value(168, dc.szSpoolFileName);
    // The file name before it takes 510 bytes, from 168 to 678, so this DWORD and many later
    // fields are not aligned in the image.
    v.Value(678, dc.dwSwapSize);
    v.Pointer(682, dc.pSwapFile);
    // The DEVMODE copy fills 697 bytes, up to 1383.
    v.Value(686, dc.abDevmode);
    v.Value(1383, dc.wPaperSize);
    v.Value(1385, dc.wDuplexRequest);
    v.Value(1387, dc.wCopies);
    v.Value(1389, dc.wDuplex);
    v.Value(1391, dc.wCellIndex);
    v.Value(1393, dc.xCellOrigin);
    v.Value(1395, dc.yCellOrigin);
    v.Value(1397, dc.wHalfPageAxis);
    v.Value(1399, dc.dwPrivateWord);
    v.Value(1403, dc.cxNupPage);
    v.Value(1405, dc.cyNupPage);
    v.Value(1407, dc.xPageOffset);
    v.Value(1409, dc.yPageOffset);
    v.Value(1411, dc.cxCell);
    v.Value(1413, dc.cyCell);
    v.Value(1415, dc.wJobPaperSize);
    v.Value(1417, dc.wTargetPaperSize);
    v.Value(1419, dc.szJobId);
    v.Value(1459, dc.wJobIdCrc);
    v.Value(1461, dc.dwOptions);
    v.Value(1465, dc.wPageCount);
    v.Value(1467, dc.dwPageRecordPos);
    v.Value(1471, dc.dwPageRecordLen);
    v.Pointer(1475, dc.pVirtualPrinter);
    v.Pointer(1479, dc.pDocument);
    v.Pointer(1483, dc.pCapabilities);
    v.Pointer(1487, dc.pMemA);
    v.Pointer(1491, dc.pMemB);
    v.Pointer(1495, dc.pMemC);
    v.Pointer(1499, dc.pMemBitmaps);
    v.Pointer(1503, dc.pMemExtra);
    v.Pointer(1507, dc.pSpoolFile);
    v.Value(1511, dc.dwSpareA);
    v.Pointer(1515, dc.pBlackBand);
    v.Pointer(1519, dc.pColourBand);
    v.Pointer(1523, dc.pCurrentPage);
    v.Pointer(1527, dc.pPageData);
    v.Value(1531, dc.dwSpareC);
    v.Value(1535, dc.bSpareD);
    // The single byte before it, at 1535, puts this pointer at 1536.
    v.Pointer(1536, dc.pSpoolJobState);
    v.Value(1540, dc.bPassState);
    v.Value(1541, dc.adwBackEnd1541);
    v.Value(1549, dc.adwBackEnd1549);
    v.Value(1557, dc.wBannerPaperId);
    v.Value(1559, dc.dwFlags);
    v.Value(1563, dc.dwPageScanMode);
    v.Value(1567, dc.dwJobId);
    v.Pointer(1571, dc.hGlobalA);
    v.Pointer(1575, dc.hGlobalB);
    v.Pointer(1579, dc.hGlobalC);
    // The last field: its end has to stay within kDeviceContextSize, the smallest buffer both
    // entry points accept.
    v.Value(1583, dc.adwBackEnd1583);
}

} // namespace qx::engine
