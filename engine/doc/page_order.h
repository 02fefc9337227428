#pragma once
// Which registered page goes to the k-th output position of a pass.
#include "platform/win/types.h"

inline constexpr WORD kDocOutVariantA = 0x01;
inline constexpr WORD kDocOutVariantB = 0x02;
inline constexpr WORD kDocOutTurnOverAlternate = 0x04;
inline constexpr WORD kDocOutManualDuplex = 0x08;
inline constexpr WORD kDocOutCollated = 0x10;
inline constexpr WORD kDocOutReverse = 0x20;
inline constexpr WORD kDocOutAll = 0x3F;

inline constexpr int32_t kDocBadOutputOptions = -303;

// *number is the 1-based page of the pageCount registered, or 0 for a blank side.
// 0, or -303 when the options give no order.
int32_t PageOrderNumber(WORD outputOptions, SHORT pass, bool booklet, WORD pageCount, WORD k, WORD* number);
