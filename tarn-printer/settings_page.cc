// SPDX-License-Identifier: GPL-3.0-or-later
// PAPPL 1.3.1's own defaults page stores a vendor setting as it comes (a
// font "z", 9999 lines), offers a text setting's -supported value as its only
// choice, and offers the reverse orientations, which tarn refuses. This page is the same
// form with tarn's checks; its fields keep PAPPL's names, so
// Set-Printer-Attributes, the state file and the page say the same.

#include "settings_page.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job_settings.h"
#include "orientations.h"
#include "printer_defaults.h"

namespace tarn::printer {

namespace {

// What the page calls each of tarn's settings, and what its choices are called.
struct SettingLabel {
  // Matched against a vendorAttributes name by labelOf, so it has to be spelled exactly as in that
  // table.
  std::string_view name;
  std::string_view label;
  // showSetting reads this at the keyword's own index, so a keyword setting may have four keywords
  // at most, and a reordering there has to be repeated here. Places not given stay empty.
  std::array<std::string_view, 4> choiceLabels;  // the keywords' labels, in the table's order
  std::string_view hint;
};

// The size is part of the type, so a new setting means raising the 8 as well. The first entry
// doubles as labelOf's answer for a name it does not find.
constexpr std::array<SettingLabel, 8> settingLabels = {{
    {"tarn-font", "Font", {"A", "B", "C", "D"}, ""},
    {"tarn-charset", "Text encoding", {"Automatic", "UTF-8", "CP866"}, ""},
    {"tarn-page-numbers", "Page numbers", {}, ""},
    {"tarn-lines-per-page", "Lines per page", {}, "0: as many as fit"},
    {"tarn-line-spacing", "Line spacing", {}, "a factor such as 1.5; 0: the font's own"},
    {"tarn-first-page", "First page number", {}, "0: 1"},
    {"tarn-wrap", "Wrap long lines", {}, ""},
    {"number-up", "Pages per sheet", {}, ""},
}};

// The standard defaults of the form that apply to this printer's jobs.
constexpr std::array<const char*, 3> qualities = {"draft", "normal", "high"};
// The order carries meaning: the place in the array is the bit number in pappl_content_t, so
// "photo" at index 2 stands for 1 << 2 = 4. bitOf and showChoice both count on it, as they do for
// scalings.
constexpr std::array<const char*, 5> contents = {"auto", "graphic", "photo", "text", "text-and-graphic"};
constexpr std::array<const char*, 5> scalings = {"auto", "auto-fit", "fill", "fit", "none"};

const SettingLabel& labelOf(std::string_view name) {
  for (const SettingLabel& label : settingLabels) {
    if (label.name == name) {
      return label;
    }
  }
  // A reference has to be returned, so an unknown name gets the font's label and choices. Each
  // setting in vendorAttributes therefore needs its own entry in settingLabels.
  return settingLabels[0];
}

// The printer's own default comes first, then the default in tarn's table; a name known to neither
// gives an empty string. With duplicates in the list the first one counts.
std::string valueOf(const SettingList& settings, std::string_view name) {
  for (const auto& [settingName, value] : settings) {
    if (settingName == name) {
      return value;
    }
  }
  const VendorAttribute* attribute = findVendorAttribute(name);
  return attribute != nullptr ? std::string(attribute->defaultValue) : std::string();
}

// The keyword's bit in PAPPL's bit values (bit 0 first), or nothing.
template <std::size_t count>
std::optional<unsigned> bitOf(const char* keyword, const std::array<const char*, count>& keywords) {
  for (std::size_t bit = 0; bit < count; ++bit) {
    // The null test comes first because comparing a string_view with a null pointer would read
    // through it.
    if (keyword != nullptr && std::string_view(keywords[bit]) == keyword) {
      return 1U << bit;
    }
  }
  return std::nullopt;
}

std::string keywordLabel(pappl_client_t* client, const char* attribute, const char* keyword) {
  const std::string pair = std::string(attribute) + "." + keyword;
  const char* localized = papplClientGetLocString(client, pair.c_str());
  // PAPPL hands back the key itself when it has no translation, so "print-quality.draft" coming
  // back unchanged means that none was found.
  if (pair != localized) {
    return localized;
  }
  // No translation: the keyword, capitalised ("draft" is "Draft").
  std::string text(keyword);
  // Only an ASCII small letter is changed; a keyword that starts with a digit, as a media size
  // may, is left alone.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  return text;
}

// The form's values taken: tarn's settings for papplPrinterSetDriverDefaults,
// the standard ones into `data`. The first fault, if any.
std::optional<std::string> takeForm(int count, cups_option_t* form, pappl_pr_driver_data_t& data,
                                    SettingList& settings) {
  // Null when the form has no such field. The pointer belongs to the form, which storeForm frees
  // only after takeForm has returned.
  const auto field = [&](const char* name) { return cupsGetOption(name, count, form); };
  // Goes by tarn's table, not by the form's fields, so a field that nobody here knows is passed
  // over without a fault.
  for (const VendorAttribute& attribute : vendorAttributes) {
    const std::string name(attribute.name);
    const char* value = field(name.c_str());
    if (attribute.kind == ValueKind::boolean) {
      // A checkbox left clear is not in the form.
      settings.emplace_back(name, value != nullptr && std::string_view(value) != "false" ? "true" : "false");
    } else if (value != nullptr) {
      // A setting missing from the form is left out of the list, not given a default; only a
      // checkbox reads its absence as a value.
      settings.emplace_back(name, value);
    }
  }
  // Before the standard fields, so that a fault in tarn's settings returns with `data` still
  // untouched. A later fault can leave `data` partly changed, which is why storeForm passes a
  // copy.
  if (auto fault = settingsFault(settings)) {
    return fault;
  }
  if (const char* orientation = field("orientation-requested")) {
    // tarn turns no page upside down: portrait, landscape or none.
    const std::string_view value(orientation);
    // The length is tested first: it keeps value[0] from being read in an empty value and refuses
    // "10", which would otherwise pass for its first digit. "4" gives '4' - '0' = 4, landscape.
    if (value.size() != 1 || !isPrintedOrientation(value[0] - '0')) {
      return std::string(
          "Unsupported value for orientation-requested: use 3 (portrait), 4 (landscape) or 7 (none)");
    }
    data.orient_default = static_cast<ipp_orient_t>(value[0] - '0');
  }
  if (const char* quality = field("print-quality")) {
    // An enum: draft, normal and high are 3, 4 and 5.
    const int value = ippEnumValue("print-quality", quality);
    // An unknown keyword comes back from ippEnumValue as -1 and so falls below the range.
    if (value < IPP_QUALITY_DRAFT || value > IPP_QUALITY_HIGH) {
      return std::string("Unsupported value for print-quality: use draft, normal or high");
    }
    data.quality_default = static_cast<ipp_quality_t>(value);
  }
  if (const char* content = field("print-content-optimize")) {
    // "text" is at index 3 and gives 1 << 3 = 8; a keyword not in the array gives nothing and is
    // refused.
    const auto bit = bitOf(content, contents);
    if (!bit) {
      return std::string("Unsupported value for print-content-optimize");
    }
    data.content_default = static_cast<pappl_content_t>(*bit);
  }
  if (const char* scaling = field("print-scaling")) {
    const auto bit = bitOf(scaling, scalings);
    if (!bit) {
      return std::string("Unsupported value for print-scaling");
    }
    data.scaling_default = static_cast<pappl_scaling_t>(*bit);
  }
  return std::nullopt;
}

// Stores the form, or says why not.
std::string storeForm(pappl_client_t* client, pappl_printer_t* printer) {
  cups_option_t* form = nullptr;
  const int count = papplClientGetForm(client, &form);
  std::string status;
  if (count == 0) {
    status = "Invalid form data.";
  } else if (!papplClientIsValidForm(client, count, form)) {
    // The check is for the session token that papplClientHTMLStartForm puts into the form, so a
    // post made up by another site is turned away before any value is read.
    status = "Invalid form submission.";
  } else {
    pappl_pr_driver_data_t data{};
    // Starts from the current data, so whatever the form does not carry keeps its value when the
    // whole structure is set below.
    papplPrinterGetDriverData(printer, &data);
    SettingList settings;
    if (const auto fault = takeForm(count, form, data, settings)) {
      // Holds because takeForm wrote only to the local `data` and `settings`; the printer is first
      // touched in the other branch. The faults come without a full stop, which is added here.
      status = *fault + ". Nothing was changed.";
    } else {
      cups_option_t* vendor = nullptr;
      int vendorCount = 0;
      for (const auto& [name, value] : settings) {
        // cupsAddOption copies both strings and may move the array, hence the count and the
        // pointer carried from call to call.
        vendorCount = cupsAddOption(name.c_str(), value.c_str(), vendorCount, &vendor);
      }
      status = papplPrinterSetDriverDefaults(printer, &data, vendorCount, vendor) ? "Changes saved."
                                                                                  : "Bad printer defaults.";
      cupsFreeOptions(vendorCount, vendor);
    }
  }
  // Reached on each path, a refused form's included, since the form's options are this function's
  // to free.
  cupsFreeOptions(count, form);
  return status;
}

void showSetting(pappl_client_t* client, const VendorAttribute& attribute, const std::string& value) {
  const SettingLabel& label = labelOf(attribute.name);
  const std::string name(attribute.name);
  // The label is a string_view, which promises no terminating null, so it is copied into a string
  // for %s; the copy lives until the call ends.
  papplClientHTMLPrintf(client, "              <tr><th>%s:</th><td>", std::string(label.label).c_str());
  switch (attribute.kind) {
    case ValueKind::keyword:
      papplClientHTMLPrintf(client, "<select name=\"%s\">", name.c_str());
      // The keywords sit in an array whose unused places are empty, so the first empty one ends
      // the list.
      for (std::size_t i = 0; i < attribute.keywords.size() && !attribute.keywords[i].empty(); ++i) {
        const std::string keyword(attribute.keywords[i]);
        papplClientHTMLPrintf(client, "<option value=\"%s\"%s>%s</option>", keyword.c_str(),
                              keyword == value ? " selected" : "",
                              std::string(label.choiceLabels[i]).c_str());
      }
      papplClientHTMLPuts(client, "</select>");
      break;
    case ValueKind::boolean:
      // A ticked box sends "true", a clear one sends nothing at all; takeForm turns the absence
      // into "false".
      papplClientHTMLPrintf(client, "<input type=\"checkbox\" name=\"%s\" value=\"true\"%s>", name.c_str(),
                            value == "true" ? " checked" : "");
      break;
    case ValueKind::range:
      // The limits here only guide the browser; settingsFault checks the value again when the form
      // comes in.
      papplClientHTMLPrintf(client, "<input type=\"number\" name=\"%s\" min=\"%d\" max=\"%d\" value=\"%s\">",
                            name.c_str(), attribute.low, attribute.high, value.c_str());
      break;
    case ValueKind::textValue:
      papplClientHTMLPrintf(client, "<input type=\"text\" name=\"%s\" maxlength=\"%d\" value=\"%s\">",
                            name.c_str(), static_cast<int>(lineSpacingLength), value.c_str());
      break;
  }
  if (!label.hint.empty()) {
    papplClientHTMLPrintf(client, " <small>%s</small>", std::string(label.hint).c_str());
  }
  papplClientHTMLPuts(client, "</td></tr>\n");
}

template <std::size_t count>
void showChoice(pappl_client_t* client, const char* attribute, const std::array<const char*, count>& keywords,
                unsigned current) {
  papplClientHTMLPrintf(client, "              <tr><th>%s:</th><td><select name=\"%s\">",
                        papplClientGetLocString(client, attribute), attribute);
  for (std::size_t bit = 0; bit < count; ++bit) {
    // Marked only when `current` is exactly this one bit: 8 selects "text" among the contents.
    // With 0 or several bits no option is marked, and a browser then shows the first.
    papplClientHTMLPrintf(client, "<option value=\"%s\"%s>%s</option>", keywords[bit],
                          current == (1U << bit) ? " selected" : "",
                          keywordLabel(client, attribute, keywords[bit]).c_str());
  }
  papplClientHTMLPuts(client, "</select></td></tr>\n");
}

bool settingsPage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  // On false PAPPL has already sent its answer, such as the login page, so nothing more may be
  // written. Being ahead of the POST branch, it also keeps a client without authorization from
  // storing anything.
  if (!papplClientHTMLAuthorize(client)) {
    return true;
  }
  std::string status;
  if (papplClientGetMethod(client) == HTTP_STATE_POST) {
    // Stored before anything is read for display, so the page shows the new defaults, or after a
    // refusal the ones still in force.
    status = storeForm(client, printer);
  }
  papplClientHTMLPrinterHeader(client, printer, "Printing Defaults", 0, nullptr, nullptr);
  if (!status.empty()) {
    papplClientHTMLPrintf(client, "<div class=\"banner\">%s</div>\n", status.c_str());
  }
  std::array<char, 1024> path{};
  papplPrinterGetPath(printer, "printing", path.data(), path.size());
  // The form posts back to the path this page is registered at, so the same callback receives it.
  // False means no file upload in the form.
  papplClientHTMLStartForm(client, path.data(), false);
  std::array<char, 1024> mediaPath{};
  papplPrinterGetPath(printer, "media", mediaPath.data(), mediaPath.size());
  papplClientHTMLPuts(client, "          <table class=\"form\">\n            <tbody>\n");

  pappl_pr_driver_data_t driver{};
  papplPrinterGetDriverData(printer, &driver);
  // The paper is the loaded paper (the Media page), one tray.
  papplClientHTMLPrintf(
      client, "              <tr><th>%s:</th><td>%s <a class=\"btn\" href=\"%s\">%s</a></td></tr>\n",
      papplClientGetLocString(client, "media"),
      keywordLabel(client, "media", driver.media_default.size_name).c_str(), mediaPath.data(),
      papplClientGetLocString(client, "Configure Media"));
  papplClientHTMLPrintf(client, "              <tr><th>%s:</th><td><select name=\"orientation-requested\">",
                        papplClientGetLocString(client, "orientation-requested"));
  for (const PrintedOrientation& orientation : printedOrientations) {
    papplClientHTMLPrintf(client, "<option value=\"%d\"%s>%s</option>", static_cast<int>(orientation.value),
                          driver.orient_default == orientation.value ? " selected" : "", orientation.label);
  }
  papplClientHTMLPuts(client, "</select></td></tr>\n");
  // Shown as plain text without a field, so takeForm has nothing to read for it.
  papplClientHTMLPrintf(client, "              <tr><th>%s:</th><td>%s</td></tr>\n",
                        papplClientGetLocString(client, "print-color-mode"),
                        keywordLabel(client, "print-color-mode", "monochrome").c_str());
  papplClientHTMLPrintf(client, "              <tr><th>%s:</th><td>",
                        papplClientGetLocString(client, "print-quality"));
  for (std::size_t i = 0; i < qualities.size(); ++i) {
    // The index counts up from IPP_QUALITY_DRAFT, which is 3: "high" at index 2 is checked when
    // the default is 5.
    papplClientHTMLPrintf(
        client, "<label><input type=\"radio\" name=\"print-quality\" value=\"%s\"%s> %s</label> ",
        qualities[i],
        driver.quality_default == static_cast<ipp_quality_t>(IPP_QUALITY_DRAFT + static_cast<int>(i))
            ? " checked"
            : "",
        keywordLabel(client, "print-quality", qualities[i]).c_str());
  }
  papplClientHTMLPuts(client, "</td></tr>\n");
  showChoice(client, "print-content-optimize", contents, static_cast<unsigned>(driver.content_default));
  showChoice(client, "print-scaling", scalings, static_cast<unsigned>(driver.scaling_default));
  papplClientHTMLPrintf(client, "              <tr><th>%s:</th><td>%ddpi</td></tr>\n",
                        papplClientGetLocString(client, "printer-resolution"), driver.x_default);

  const SettingList defaults = printerDefaults(printer);
  for (const VendorAttribute& attribute : vendorAttributes) {
    showSetting(client, attribute, valueOf(defaults, attribute.name));
  }
  papplClientHTMLPrintf(client,
                        "              <tr><th></th><td><input type=\"submit\" value=\"%s\"></td></tr>\n"
                        "            </tbody>\n          </table>        </form>\n",
                        papplClientGetLocString(client, "Save Changes"));
  papplClientHTMLPrinterFooter(client);
  return true;
}

}  // namespace

void addSettingsPage(pappl_printer_t* printer) {
  std::array<char, 1024> path{};
  papplPrinterGetPath(printer, "printing", path.data(), path.size());
  // The printer is handed over as the callback's data, which settingsPage casts back; it has to
  // stay valid for as long as the page can be requested.
  papplSystemAddResourceCallback(papplPrinterGetSystem(printer), path.data(), "text/html", settingsPage,
                                 printer);
}

}  // namespace tarn::printer
