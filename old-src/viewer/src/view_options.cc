// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_options.h"

#include <charconv>

namespace tarn::view {

namespace {

// Takes the whole text or nothing. std::from_chars accepts no leading space or plus sign and stops
// at the first character that is not a digit, so "300dpi" yields 300 but leaves `end` at the "d"
// and is refused. An empty or overflowing text comes back as an error. A number outside the range
// has already been stored in `value` when false is returned, so the caller must drop the options
// then.
bool parseResolution(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= lowestDotsPerInch &&
         value <= highestDotsPerInch;
}

bool parseWorkers(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= mostWorkers;
}

// The name must be longer than the extension, so ".pdf" alone does not count. Only A to Z are
// folded, without regard to the locale: "Job.PDF" matches.
bool endsWithPdf(std::string_view name) {
  constexpr std::string_view extension = ".pdf";
  if (name.size() <= extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (std::size_t index = 0; index < extension.size(); ++index) {
    const char lower =
        end[index] >= 'A' && end[index] <= 'Z' ? static_cast<char>(end[index] - 'A' + 'a') : end[index];
    if (lower != extension[index]) return false;
  }
  return true;
}

}  // namespace

// Looks at the pattern as given, so an empty one means PNG files. A "%d" before ".pdf" still
// selects a single document, since viewJob calls sheetFileName only for PNG output.
bool writesPdf(const ViewOptions& options) { return endsWithPdf(options.outputPattern); }

// The limits and defaults are written out here and again in the refusals of parseViewArguments;
// they must change along with the constants and the ViewOptions initialisers.
std::string_view usageText() {
  return "usage: tarn-view [-r DPI] [--paper letter|a4] [-o PATTERN|NAME.pdf] [--upright] [-j N] [--font "
         "FILE] JOB.pcl|-\n"
         "  Draws each sheet a PCL printer would print from JOB.pcl (- reads standard input)\n"
         "  as a PNG file, or all of them as the pages of one PDF file.\n"
         "  -r DPI           resolution of the images, 25..1200 (default 300)\n"
         "  --paper SIZE     paper in the printer: letter (default) or a4; overrules the job's PJL\n"
         "  -o PATTERN       output names; %d stands for the sheet number (default JOB-%d.png)\n"
         "  -o NAME.pdf      one PDF file, a page for each sheet\n"
         "  --upright        turn landscape sheets so that their text reads upright\n"
         "  -j N             encode N sheets at once, 1..256 (default one for each processor)\n"
         "  --font FILE      monospaced font drawn as the printer's own font\n";
}

// One pass from left to right that stops at the first refusal. A repeated option overwrites the
// earlier value, so "-r 100 -r 200" gives 200.
std::variant<ViewOptions, std::string> parseViewArguments(std::span<const std::string_view> arguments) {
  ViewOptions options;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    const auto value = [&](std::string_view& into) {
      if (index + 1 >= arguments.size()) return false;
      // Moves the loop's own index, so the value is not read again as an argument. It is taken
      // even when it starts with a dash: "-r --upright" is refused as a resolution.
      into = arguments[++index];
      return true;
    };
    std::string_view given;
    if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "-r" || argument == "--resolution") {
      if (!value(given)) return std::string("option ") + std::string(argument) + " needs a value";
      if (!parseResolution(given, options.dotsPerInch)) {
        return "resolution " + std::string(given) + " is not a whole number of dots per inch in 25..1200";
      }
    } else if (argument == "--paper") {
      if (!value(given)) return std::string("option --paper needs a value");
      if (given == "letter") {
        options.paper = Paper::letter;
      } else if (given == "a4" || given == "A4") {
        options.paper = Paper::a4;
      } else {
        return "paper " + std::string(given) + " is neither letter nor a4";
      }
      // Set for letter too, which could not otherwise be told from the default.
      options.paperGiven = true;
    } else if (argument == "-o" || argument == "--output") {
      // An empty pattern is refused because viewJob reads an empty outputPattern as none given.
      if (!value(given) || given.empty())
        return std::string("option ") + std::string(argument) + " needs a value";
      options.outputPattern = given;
    } else if (argument == "-j" || argument == "--jobs") {
      if (!value(given)) return std::string("option ") + std::string(argument) + " needs a value";
      if (!parseWorkers(given, options.workers)) {
        return "worker count " + std::string(given) + " is not a whole number in 1..256";
      }
    } else if (argument == "--upright") {
      options.upright = true;
    } else if (argument == "--font") {
      if (!value(given) || given.empty()) return std::string("option --font needs a value");
      options.fontPath = given;
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is too short for this branch and goes on to become the input path.
      return "unknown option " + std::string(argument);
    } else if (!options.inputPath.empty()) {
      return "more than one job file: " + options.inputPath + " and " + std::string(argument);
    } else {
      options.inputPath = argument;
    }
  }
  // Help needs no job file, but a bad argument anywhere on the line has already been refused.
  if (options.help) return options;
  if (options.inputPath.empty()) return std::string("no job file given");
  // A job from standard input has no name to put the images beside.
  if (options.inputPath == standardInputName && options.outputPattern.empty()) {
    return std::string("a job read from standard input needs -o to name the output");
  }
  return options;
}

// A dot counts only after the first character of the last path component: "out/job.pcl" gives
// "out/job-%d.png", while "v1.2/job" and "out/.pcl" keep their whole name.
std::string defaultOutputPattern(const std::string& inputPath) {
  const std::size_t slash = inputPath.rfind('/');
  const std::size_t dot = inputPath.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  return (hasExtension ? inputPath.substr(0, dot) : inputPath) + "-%d.png";
}

// The search is for the literal "%d", not a printf format: "s%03d.png" has none, so sheet 1
// becomes "s%03d-1.png".
std::string sheetFileName(const std::string& pattern, int sheetNumber) {
  const std::string number = std::to_string(sheetNumber);
  if (const std::size_t at = pattern.find("%d"); at != std::string::npos) {
    return pattern.substr(0, at) + number + pattern.substr(at + 2);
  }
  constexpr std::string_view extension = ".png";
  if (pattern.size() > extension.size() && pattern.ends_with(extension)) {
    // The match is case-sensitive: for sheet 3, "out.png" gives "out-3.png", but "out.PNG" falls
    // through to "out.PNG-3.png".
    return pattern.substr(0, pattern.size() - extension.size()) + "-" + number + std::string(extension);
  }
  return pattern + "-" + number + std::string(extension);
}

}  // namespace tarn::view
