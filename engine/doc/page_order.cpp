/*
 * Turns an output position into a page number. The options that affect the order, together with
 * the pass, form a key; the key selects one of six rules, and each rule has one formula for plain
 * and one for booklet printing. Results outside the document become 0.
 */
#include "engine/doc/page_order.h"

#include <optional>

namespace {

enum class Rule { Natural, OddAscending, EvenDescending, Reverse, OddDescending, EvenAscending };

// Lies above all option bits, so a pass 1 key cannot equal a pass 0 key.
constexpr DWORD kPassOne = 0x8000;

std::optional<Rule> RuleFor(DWORD key)
{
    switch (key) {
    case 0x00:
        return Rule::Natural;
    case 0x20:
        return Rule::Reverse;
    case 0x08: case 0x09: case 0x29: case 0x800A:
        return Rule::OddAscending;
    case 0x0A: case 0x0B: case 0x2B: case 0x8008:
        return Rule::EvenDescending;
    case 0x28: case 0x800B: case 0x802A: case 0x802B:
        return Rule::OddDescending;
    case 0x2A: case 0x8009: case 0x8028: case 0x8029:
        return Rule::EvenAscending;
    default:
        return std::nullopt;
    }
}

int32_t Plain(Rule rule, int32_t n, int32_t k)
{
    switch (rule) {
    case Rule::Natural:
        return k;
    case Rule::OddAscending:
        return 2 * k - 1;
    case Rule::EvenDescending:
        // Starts at the even number at or above n: 5 and 6 pages both give 6 4 2, and with 5 pages
        // the 6 is a blank side.
        return n % 2 != 0 ? n - 2 * k + 3 : n - 2 * k + 2;
    case Rule::Reverse:
        return n - k + 1;
    case Rule::OddDescending:
        // Starts at the highest odd page: 5 and 6 pages both give 5 3 1.
        return n % 2 != 0 ? n - 2 * k + 2 : n - 2 * k + 1;
    case Rule::EvenAscending:
        return 2 * k;
    }
    return 0;
}

int32_t Booklet(Rule rule, int32_t n, int32_t k)
{
    const bool odd = k % 2 != 0;
    switch (rule) {
    case Rule::Natural:
        return k;
    case Rule::OddAscending:
        // 8 pages give 8 1 6 3 for k from 1 to 4.
        return odd ? n - k + 1 : k - 1;
    case Rule::EvenDescending:
        return odd ? n / 2 - k + 1 : n / 2 + k - 1;
    case Rule::Reverse:
        // Pairs run backwards but keep their inner order: 8 pages give 7 8 5 6 3 4 1 2.
        return k + n - 2 - 4 * ((k - 1) / 2);
    case Rule::OddDescending:
        return odd ? n / 2 + k + 1 : n / 2 - k + 1;
    case Rule::EvenAscending:
        return odd ? k + 1 : n - k + 1;
    }
    return 0;
}

} // namespace

int32_t PageOrderNumber(WORD outputOptions, SHORT pass, bool booklet, WORD pageCount, WORD k, WORD* number)
{
    // The variants choose an order only in manual duplex; otherwise they must leave the key, or no
    // rule would match.
    const WORD dropped = (outputOptions & kDocOutManualDuplex) != 0
                             ? kDocOutTurnOverAlternate | kDocOutCollated
                             : kDocOutVariantA | kDocOutVariantB | kDocOutTurnOverAlternate | kDocOutCollated;
    const DWORD key = (outputOptions & ~dropped) | (pass == 1 ? kPassOne : 0);
    *number = 0;
    const std::optional<Rule> rule = RuleFor(key);
    // Pass 1 without manual duplex ends here too, as its key has no rule.
    if (!rule)
        return kDocBadOutputOptions;
    const int32_t n = booklet ? Booklet(*rule, pageCount, k) : Plain(*rule, pageCount, k);
    // Positions past the last page (or before the first) are blank sides.
    if (n >= 1 && n <= pageCount)
        *number = static_cast<WORD>(n);
    return 0;
}
