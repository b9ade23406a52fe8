// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_frame.h"

#include <algorithm>

#include "latin_letters.h"

namespace tarn::pjljob {

// Builds the PJL text that frames a print job or sets the panel's message. pjlJobName turns a
// title into a clean name; pjlJobStart and pjlJobEnd quote the name just as given, so it must be
// cleaned before the call, while pjlPanelMessage cleans its own text.
std::string pjlJobName(std::string_view title) {
  constexpr std::size_t nameLimit = 80;
  std::string name;
  std::size_t next = 0;
  while (next < title.size() && name.size() < nameLimit) {
    const std::uint32_t character = nextCharacter(title, next);
    if (character >= ' ' && character <= '~' && character != '"') {
      name += static_cast<char>(character);
    } else if (const auto latin = latinLettersOf(character)) {
      name += *latin;
    } else if (character >= 0x80) {
      name += '?';
    }
  }
  // One character can add several letters, so the loop may overshoot: 79 letters and "shch" make
  // 83, cut here to 80. The min keeps a shorter name from being padded with zero bytes.
  name.resize(std::min(name.size(), nameLimit));
  return name;
}

std::string pjlJobStart(std::string_view name, JobPaper paper) {
  std::string start(universalExit);
  start += "@PJL JOB NAME=\"";
  start += name;
  start += "\"\r\n@PJL SET PAPER=";
  start += paper == JobPaper::a4 ? "A4" : "LETTER";
  start += "\r\n@PJL ENTER LANGUAGE=PCL\r\n";
  return start;
}

std::string pjlJobEnd(std::string_view name) {
  std::string end(universalExit);
  end += "@PJL EOJ NAME=\"";
  end += name;
  end += "\"\r\n";
  end += universalExit;
  return end;
}

std::string pjlPanelMessage(std::string_view text) {
  std::string message(universalExit);
  message += "@PJL RDYMSG DISPLAY=\"";
  message += pjlJobName(text).substr(0, panelMessageLimit);
  message += "\"\r\n";
  message += universalExit;
  return message;
}

}  // namespace tarn::pjljob
