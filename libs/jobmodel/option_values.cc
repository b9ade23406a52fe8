// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobmodel/option_values.h"

#include <cstdint>
#include <vector>

#include "papers/papers.h"
#include "quoting/quoted_value.h"

namespace tarn::jobmodel {

namespace {

// Checks the text of a job's setting against the rule table and words the refusal when it does not
// fit. The functions keep no state. printerValueFault picks the check by the attribute's kind:
// choiceIndex, booleanValue, decimalInRange or lineSpacingMotion. A failed check leads to refusal,
// whose list of accepted values comes from the same table, while an accepted value yields an empty
// optional.
constexpr std::int64_t largestMove = 32767;

// Only ASCII letters change, whatever the locale; other bytes, such as those of UTF-8 text,
// compare as they are.
char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const Choices& choicesAt(Door door, const SettingRule& rule) {
  return door == Door::queue ? rule.queueChoices : rule.printerChoices;
}

// Joins the entries before the first empty one: two give "6 or 8", four give "A, B, C or D".
std::string choiceList(const Choices& choices) {
  std::size_t count = 0;
  while (count < choices.size() && !choices[count].empty()) {
    ++count;
  }
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      text += i + 1 == count ? " or " : ", ";
    }
    text += choices[i];
  }
  return text;
}

// What the setting takes, in the words of its door.
std::string allowedValues(Door door, Setting setting) {
  const SettingRule& rule = ruleOf(setting);
  // The table holds orientation as the range 3 to 4, which would not tell the reader what the
  // numbers mean.
  if (setting == Setting::orientation) {
    return "3 (portrait) or 4 (landscape)";
  }
  switch (door == Door::queue ? rule.queueKind : rule.printerKind) {
    case ValueKind::keyword:
      return choiceList(choicesAt(door, rule));
    case ValueKind::boolean:
      return "true or false";
    case ValueKind::range:
      // The two doors can differ in the lower bound: linesPerPage reads "from 1 to 200" at the
      // queue but "0 to 200" at the printer, where 0 means not set.
      if (door == Door::queue) {
        return "a whole number from " + std::to_string(rule.low) + " to " + std::to_string(rule.high);
      } else {
        const VendorAttribute attribute = vendorAttributeOf(setting);
        return std::to_string(attribute.low) + " to " + std::to_string(attribute.high);
      }
    case ValueKind::textValue:
      return "a number from 0 up (digits and a point), the line height times it at most 32767 dots";
  }
  return {};
}

}  // namespace

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerCase(a[i]) != lowerCase(b[i])) {
      return false;
    }
  }
  return true;
}

std::string refusal(Door door, Setting setting, std::string_view value) {
  const SettingRule& rule = ruleOf(setting);
  std::string message = "Unsupported value \"" + quoting::quotedForMessage(value) + "\" for ";
  if (door == Door::queue) {
    message += "option ";
    message += rule.queueName;
  } else {
    message += rule.printerName;
  }
  return message + ": use " + allowedValues(door, setting);
}

std::optional<std::size_t> choiceIndex(Door door, Setting setting, std::string_view value) {
  const Choices& choices = choicesAt(door, ruleOf(setting));
  // The first empty entry ends the list, so an empty value matches no choice. Callers cast the
  // index to enums such as Charset, so the table's order must follow theirs.
  for (std::size_t i = 0; i < choices.size() && !choices[i].empty(); ++i) {
    if (door == Door::queue ? sameLetters(value, choices[i]) : value == choices[i]) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<bool> booleanValue(Door door, std::string_view value) {
  if (door == Door::printer) {
    if (value == "true" || value == "false") {
      return value == "true";
    }
    return std::nullopt;
  }
  if (value.empty()) {
    return true;
  }
  for (std::string_view yes : {"true", "yes", "on"}) {
    if (sameLetters(value, yes)) {
      return true;
    }
  }
  for (std::string_view no : {"false", "no", "off"}) {
    if (sameLetters(value, no)) {
      return false;
    }
  }
  return std::nullopt;
}

std::optional<int> decimalInRange(std::string_view text, int low, int high) {
  if (text.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    // Testing after each digit keeps the value small, so a long run of digits is refused before it
    // can overflow. Leading zeros are harmless.
    if (value > high) {
      return std::nullopt;
    }
  }
  if (value < low) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<int> lineSpacingMotion(std::string_view factor, char fontLetter) {
  if (factor.empty() || factor.size() > lineSpacingLength) {
    return std::nullopt;
  }
  // The digits, most significant first, and how many stand after the point.
  std::vector<int> digits;
  // -1 means no point has been seen yet, which is also how a second point is noticed.
  int fractionDigits = -1;
  for (char c : factor) {
    if (c == '.') {
      if (fractionDigits >= 0) {
        return std::nullopt;
      }
      fractionDigits = 0;
    } else if (c >= '0' && c <= '9') {
      digits.push_back(c - '0');
      if (fractionDigits >= 0) {
        ++fractionDigits;
      }
    } else {
      return std::nullopt;
    }
  }
  // A lone "." ends here, while ".5" and "5." both pass.
  if (digits.empty()) {
    return std::nullopt;
  }
  fractionDigits = fractionDigits < 0 ? 0 : fractionDigits;
  // The product with the line height, exact: least significant digit first.
  const int height = papers::fontOf(fontLetter).lineHeight;
  // Long multiplication by digits, since up to 58 of them would not fit an integer. "0.864" at
  // height 44 gives 6, 1, 0, 8, 3, read backwards with three fraction digits as 38.016, so 38
  // dots.
  std::vector<int> product;
  int carry = 0;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    const int value = *digit * height + carry;
    product.push_back(value % 10);
    carry = value / 10;
  }
  // The last carry may have several digits, each needing its own place.
  for (; carry > 0; carry /= 10) {
    product.push_back(carry % 10);
  }
  std::int64_t whole = 0;
  // Takes only the digits before the point; stopping at the limit also keeps the sum from
  // overflowing.
  for (std::size_t at = product.size(); at > static_cast<std::size_t>(fractionDigits); --at) {
    whole = whole * 10 + product[at - 1];
    if (whole > largestMove) {
      return std::nullopt;
    }
  }
  // Halves go up: the first digit after the point decides.
  if (fractionDigits > 0 && product[static_cast<std::size_t>(fractionDigits - 1)] >= 5) {
    ++whole;
  }
  // Rounding up can lift 32767 to 32768, so the limit is tested again.
  if (whole > largestMove) {
    return std::nullopt;
  }
  return static_cast<int>(whole);
}

std::optional<std::string> printerValueFault(Setting setting, std::string_view value, char fontLetter) {
  const VendorAttribute attribute = vendorAttributeOf(setting);
  bool taken = false;
  switch (attribute.kind) {
    case ValueKind::keyword:
      taken = choiceIndex(Door::printer, setting, value).has_value();
      break;
    case ValueKind::boolean:
      taken = booleanValue(Door::printer, value).has_value();
      break;
    case ValueKind::range:
      // The attribute's bounds, not the rule's, let the 0 for "not set" through.
      taken = decimalInRange(value, attribute.low, attribute.high).has_value();
      break;
    case ValueKind::textValue:
      taken = lineSpacingMotion(value, fontLetter).has_value();
      break;
  }
  if (taken) {
    return std::nullopt;
  }
  return refusal(Door::printer, setting, value);
}

}  // namespace tarn::jobmodel
