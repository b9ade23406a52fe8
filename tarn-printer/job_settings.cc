// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_settings.h"

#include "papers/papers.h"

namespace tarn::printer {

namespace {

std::optional<jobmodel::Setting> settingNamed(std::string_view name) {
  for (const jobmodel::Setting setting : jobmodel::vendorSettings) {
    if (jobmodel::ruleOf(setting).printerName == name) {
      return setting;
    }
  }
  return std::nullopt;
}

char fontLetter(std::string_view font) {
  return font.size() == 1 && font[0] >= 'a' && font[0] <= 'd' ? static_cast<char>(font[0] - 'a' + 'A') : 'A';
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
  const auto setting = settingNamed(attribute.name);
  if (!setting) {
    return std::nullopt;
  }
  return jobmodel::printerValueFault(*setting, value, fontLetter(font));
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

jobmodel::PrinterRequest printerRequest(const TextJob& job) {
  jobmodel::PrinterRequest request;
  request.media = papers::factsOf(job.a4 ? papers::Paper::a4 : papers::Paper::letter).pwgName;
  request.orientation = job.orientation;
  request.copies = job.copies;
  request.settings = job.settings;
  return request;
}

std::optional<std::string> readTextJob(const TextJob& job, jobmodel::JobChoices& choices) {
  return jobmodel::readPrinterRequest(printerRequest(job), choices);
}

}  // namespace tarn::printer
