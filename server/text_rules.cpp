#include "text_rules.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>
#include <vector>

namespace scores {

namespace {

/// The code points of `text`, or nothing when it is not well-formed UTF-8.
std::optional<std::vector<char32_t>> decode(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        char32_t cp = 0;
        size_t len = 0;
        char32_t least = 0;
        if (b < 0x80) {
            cp = b, len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F, len = 2, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F, len = 3, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07, len = 4, least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + len > n) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms hide a character behind another spelling; surrogates are no characters in UTF-8.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += len;
    }
    return out;
}

bool hidesOrChangesText(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;       // C0, DEL, C1 (terminal escapes start here)
    if (c == 0x00AD || c == 0x034F || c == 0x061C) return true;  // soft hyphen, grapheme joiner, Arabic mark
    if (c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0) return true;  // Hangul fillers (blank names)
    if (c == 0x180E) return true;                                // Mongolian vowel separator
    if (c >= 0x200B && c <= 0x200F) return true;                 // zero-width space/joiners, LRM, RLM
    if (c >= 0x2028 && c <= 0x202E) return true;                 // line/paragraph separators, bidi embeddings
    if (c >= 0x2060 && c <= 0x206F) return true;                 // word joiner, invisible operators, isolates
    if (c == 0xFEFF) return true;                                // zero-width no-break space
    if (c >= 0xFFF9 && c <= 0xFFFB) return true;                 // interlinear annotation
    if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return true;  // non-characters
    if (c >= 0xE0000 && c <= 0xE007F) return true;               // tag characters
    return false;
}

bool isSpace(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string encode(const std::vector<char32_t>& cps, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct SpoofCloser {
    void operator()(USpoofChecker* c) const { uspoof_close(c); }
};

/// One checker per thread: ICU's checker is not to be shared while configured, and opening one is cheap
/// next to a request.
USpoofChecker* spoofChecker() {
    thread_local std::unique_ptr<USpoofChecker, SpoofCloser> checker = [] {
        UErrorCode e = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, SpoofCloser> c(uspoof_open(&e));
        if (U_FAILURE(e)) return std::unique_ptr<USpoofChecker, SpoofCloser>();
        // A name in one script, or Latin with one other script (as Japanese or Chinese names mix), passes;
        // Latin mixed with Cyrillic or Greek letters (the look-alike ones) does not.
        uspoof_setRestrictionLevel(c.get(), USPOOF_MODERATELY_RESTRICTIVE);
        uspoof_setChecks(c.get(), USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE, &e);
        if (U_FAILURE(e)) return std::unique_ptr<USpoofChecker, SpoofCloser>();
        return c;
    }();
    return checker.get();
}

}  // namespace

std::optional<std::string> unsafeText(const std::string& text) {
    const auto cps = decode(text);
    if (!cps) return std::string("is not valid UTF-8");
    for (char32_t c : *cps)
        if (hidesOrChangesText(c)) return std::string("holds a control, bidi or invisible character");
    return std::nullopt;
}

std::optional<std::string> userIdProblem(const std::string& id) {
    if (id.empty()) return std::string("is empty");
    if (id.size() > 128) return std::string("is too long");
    return unsafeText(id);
}

CleanName cleanDisplayName(const std::string& given, size_t maxChars) {
    CleanName out;
    if (auto why = unsafeText(given)) {
        out.problem = "the name " + *why;
        return out;
    }
    const auto cps = *decode(given);
    size_t from = 0, to = cps.size();
    while (from < to && isSpace(cps[from])) ++from;
    while (to > from && isSpace(cps[to - 1])) --to;
    if (from == to) {
        out.problem = "the name is empty";
        return out;
    }
    UErrorCode e = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(e);
    if (U_FAILURE(e)) {
        out.problem = "names cannot be checked";
        return out;
    }
    const icu::UnicodeString normal = nfc->normalize(icu::UnicodeString::fromUTF8(encode(cps, from, to)), e);
    if (U_FAILURE(e)) {
        out.problem = "names cannot be checked";
        return out;
    }
    if (size_t(normal.countChar32()) > maxChars) {
        out.problem = "the name is longer than " + std::to_string(maxChars) + " characters";
        return out;
    }
    USpoofChecker* checker = spoofChecker();
    if (!checker) {
        out.problem = "names cannot be checked";
        return out;
    }
    if (uspoof_check2UnicodeString(checker, normal, nullptr, &e) != 0 || U_FAILURE(e)) {
        out.problem = "the name mixes scripts that look alike";
        return out;
    }
    // Case is no difference either: "ALICE" and "alice" are one name to whoever reads the board.
    icu::UnicodeString folded = normal, skeleton;
    folded.foldCase();
    uspoof_getSkeletonUnicodeString(checker, 0, folded, skeleton, &e);
    if (U_FAILURE(e)) {
        out.problem = "names cannot be checked";
        return out;
    }
    normal.toUTF8String(out.name);
    skeleton.toUTF8String(out.skeleton);
    return out;
}

}  // namespace scores
