// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_settings.h"

#include <cstdint>

namespace tarn::printer {

namespace {

// Line heights in dots at 300 per inch of fonts a..d; a spaced line moves by
// the height times the factor, which the printer takes up to 32767 dots.
constexpr std::array<std::int64_t, 4> fontLineHeight = {50, 50, 44, 38};
constexpr std::int64_t largestMove = 32767;
constexpr int fractionDigits = 6;
constexpr std::int64_t fractionScale = 1'000'000;

std::string keywordList(const VendorAttribute& attribute) {
  std::string text;
  std::size_t count = 0;
  while (count < attribute.keywords.size() && !attribute.keywords[count].empty()) {
    ++count;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      text += i + 1 == count ? " or " : ", ";
    }
    text += attribute.keywords[i];
  }
  return text;
}

// Printable ASCII only, cut after 40 characters: the value goes into a
// message that a web page and a client show.
std::string shown(std::string_view value) {
  constexpr std::size_t limit = 40;
  std::string text;
  for (char c : value) {
    if (text.size() == limit) {
      text += "...";
      break;
    }
    text += (c >= ' ' && c <= '~' && c != '"') ? c : '?';
  }
  return text;
}

std::string refusal(const VendorAttribute& attribute, std::string_view value, std::string_view allowed) {
  return "Unsupported value \"" + shown(value) + "\" for " + std::string(attribute.name) + ": use " +
         std::string(allowed);
}

std::optional<int> wholeNumber(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 6) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Decimal digits with at most one point among them, at least one digit: a
// plain form of what tarn reads for its line spacing (no sign, no exponent).
// Returns the value times 10^6, or nothing.
std::optional<std::int64_t> scaledDecimal(std::string_view text) {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  int fractionSeen = -1;
  bool digitSeen = false;
  for (char c : text) {
    if (c == '.') {
      if (fractionSeen >= 0) {
        return std::nullopt;
      }
      fractionSeen = 0;
      continue;
    }
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    digitSeen = true;
    if (fractionSeen < 0) {
      whole = whole * 10 + (c - '0');
      if (whole > largestMove) {
        return std::nullopt;  // too large for any font
      }
    } else if (fractionSeen < fractionDigits) {
      fraction = fraction * 10 + (c - '0');
      ++fractionSeen;
    }
  }
  if (!digitSeen) {
    return std::nullopt;
  }
  for (int digits = fractionSeen < 0 ? 0 : fractionSeen; digits < fractionDigits; ++digits) {
    fraction *= 10;
  }
  return whole * fractionScale + fraction;
}

std::string_view settingValue(const SettingList& settings, std::string_view name) {
  for (const auto& [settingName, value] : settings) {
    if (settingName == name) {
      return value;
    }
  }
  const VendorAttribute* attribute = findVendorAttribute(name);
  return attribute != nullptr ? attribute->defaultValue : std::string_view{};
}

std::string filterKeyword(std::string_view value, const std::array<std::string_view, 4>& ours,
                          const std::array<std::string_view, 4>& filters) {
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (!ours[i].empty() && ours[i] == value) {
      return std::string(filters[i]);
    }
  }
  return std::string(filters[0]);
}

}  // namespace

const VendorAttribute* findVendorAttribute(std::string_view name) {
  for (const VendorAttribute& attribute : vendorAttributes) {
    if (attribute.name == name) {
      return &attribute;
    }
  }
  return nullptr;
}

std::optional<std::string> valueFault(const VendorAttribute& attribute, std::string_view value,
                                      std::string_view font) {
  switch (attribute.kind) {
    case ValueKind::keyword:
      for (std::string_view keyword : attribute.keywords) {
        if (!keyword.empty() && keyword == value) {
          return std::nullopt;
        }
      }
      return refusal(attribute, value, keywordList(attribute));
    case ValueKind::boolean:
      if (value == "true" || value == "false") {
        return std::nullopt;
      }
      return refusal(attribute, value, "true or false");
    case ValueKind::range:
      if (wholeNumber(value, attribute.low, attribute.high)) {
        return std::nullopt;
      }
      return refusal(attribute, value,
                     std::to_string(attribute.low) + " to " + std::to_string(attribute.high));
    case ValueKind::textValue: {
      std::size_t fontIndex = 0;
      if (font.size() == 1 && font[0] >= 'a' && font[0] <= 'd') {
        fontIndex = static_cast<std::size_t>(font[0] - 'a');
      }
      const auto scaled = value.size() <= lineSpacingLength ? scaledDecimal(value) : std::nullopt;
      // The move is rounded to whole dots, as tarn rounds it.
      if (scaled &&
          (*scaled * fontLineHeight[fontIndex] + fractionScale / 2) / fractionScale <= largestMove) {
        return std::nullopt;
      }
      return refusal(attribute, value,
                     "a number from 0 up (digits and a point), the line height times it at most 32767 dots");
    }
  }
  return std::nullopt;
}

SettingList mergedSettings(const SettingList& jobValues, const SettingList& printerDefaults) {
  const auto find = [](const SettingList& list, std::string_view name) -> const std::string* {
    for (const auto& [settingName, value] : list) {
      if (settingName == name) {
        return &value;
      }
    }
    return nullptr;
  };
  SettingList merged;
  for (const VendorAttribute& attribute : vendorAttributes) {
    const std::string* value = find(jobValues, attribute.name);
    if (value == nullptr) {
      value = find(printerDefaults, attribute.name);
    }
    merged.emplace_back(std::string(attribute.name),
                        value != nullptr ? *value : std::string(attribute.defaultValue));
  }
  return merged;
}

std::optional<std::string> settingsFault(const SettingList& settings) {
  const std::string_view font = settingValue(settings, "tarn-font");
  for (const auto& [name, value] : settings) {
    if (const VendorAttribute* attribute = findVendorAttribute(name)) {
      if (auto fault = valueFault(*attribute, value, font)) {
        return fault;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> defaultsFault(const SettingList& requested, const SettingList& current) {
  const SettingList after = mergedSettings(requested, current);
  const std::string_view font = settingValue(after, "tarn-font");
  for (const auto& [name, value] : requested) {
    if (const VendorAttribute* attribute = findVendorAttribute(name)) {
      if (auto fault = valueFault(*attribute, value, font)) {
        return fault;
      }
    }
  }
  return std::nullopt;
}

std::string filterOptions(const TextJob& job) {
  std::string options = job.a4 ? "PageSize=A4" : "PageSize=Letter";
  options += " orientation-requested=" + std::to_string(job.orientation);
  options += " TarnFont=" + filterKeyword(settingValue(job.settings, "tarn-font"), {"a", "b", "c", "d"},
                                          {"A", "B", "C", "D"});
  options += " TarnCharset=" + filterKeyword(settingValue(job.settings, "tarn-charset"),
                                             {"auto", "utf-8", "cp866"}, {"Auto", "UTF-8", "CP866"});
  const bool numbered = settingValue(job.settings, "tarn-page-numbers") == "true";
  options += numbered ? " TarnPageNumbers=True" : " TarnPageNumbers=False";
  options += " number-up=" + std::string(settingValue(job.settings, "number-up"));
  options += settingValue(job.settings, "tarn-wrap") == "false" ? " wrap=false" : " wrap=true";
  // The unset values are left out: tarn-cups then does what tarn does on its own.
  for (std::string_view name : {"tarn-lines-per-page", "tarn-first-page", "tarn-line-spacing"}) {
    const std::string_view value = settingValue(job.settings, name);
    if (!value.empty() && value != "0") {
      options += " ";
      options += name;
      options += "=";
      options += value;
    }
  }
  return options;
}

}  // namespace tarn::printer
