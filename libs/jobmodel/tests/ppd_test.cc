// SPDX-License-Identifier: GPL-3.0-or-later
// The queue's PPD offers what the job model's table takes, and draws the
// papers the papers table knows.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jobmodel/option_values.h"
#include "papers/papers.h"

namespace tarn::jobmodel {
namespace {

std::vector<std::string> ppdLines() {
  std::ifstream file(TARN_PPD_SOURCE);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The choices of a PPD option in order, and its default.
std::vector<std::string> choicesOf(const std::vector<std::string>& lines, const std::string& option,
                                   std::string& defaultChoice) {
  std::vector<std::string> choices;
  for (const std::string& line : lines) {
    if (line.starts_with("*Default" + option + ": ")) {
      defaultChoice = line.substr(option.size() + 10);
    } else if (line.starts_with("*" + option + " ")) {
      const std::string rest = line.substr(option.size() + 2);
      choices.push_back(rest.substr(0, rest.find_first_of("/:")));
    }
  }
  return choices;
}

TEST(Ppd, OffersTheTablesChoicesWithTheFirstAsDefault) {
  const std::vector<std::string> lines = ppdLines();
  ASSERT_FALSE(lines.empty());
  for (const Setting setting : ppdSettings) {
    const SettingRule& rule = ruleOf(setting);
    SCOPED_TRACE(std::string(rule.queueName));
    std::string defaultChoice;
    const std::vector<std::string> offered = choicesOf(lines, std::string(rule.queueName), defaultChoice);
    std::vector<std::string> taken;
    for (std::string_view choice : rule.queueChoices) {
      if (!choice.empty()) {
        taken.emplace_back(choice);
      }
    }
    EXPECT_EQ(offered, taken);
    EXPECT_EQ(defaultChoice, taken.front());
  }
}

// The paper's size in points and the printable area, the logical page in
// portrait over the whole length, at 0.24 point a dot.
TEST(Ppd, ThePapersAreTheTablesPapers) {
  const std::vector<std::string> lines = ppdLines();
  for (const papers::PaperFacts& paper : papers::paperTable) {
    SCOPED_TRACE(std::string(paper.ppdName));
    std::string dimension;
    std::string area;
    for (const std::string& line : lines) {
      const std::string name = std::string(paper.ppdName) + "/";
      if (line.starts_with("*PaperDimension " + name)) {
        dimension = line.substr(line.find('"'));
      } else if (line.starts_with("*ImageableArea " + name)) {
        area = line.substr(line.find('"'));
      }
    }
    EXPECT_EQ(dimension,
              "\"" + std::to_string(paper.pointsWide) + " " + std::to_string(paper.pointsLong) + "\"");
    const auto points = [](int dots) {
      std::array<char, 32> text{};
      std::snprintf(text.data(), text.size(), "%g", dots * 0.24);
      return std::string(text.data());
    };
    EXPECT_EQ(area, "\"" + points(paper.portraitOffset) + " 0 " +
                        points(paper.shortEdge - paper.portraitOffset) + " " + points(paper.longEdge) + "\"");
  }
}

}  // namespace
}  // namespace tarn::jobmodel
