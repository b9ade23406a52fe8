// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn::pjljob {

// The next character of UTF-8 text at `position`, which moves past it. An
// invalid or cut sequence gives U+FFFD and moves one byte on.
[[nodiscard]] std::uint32_t nextCharacter(std::string_view text, std::size_t& position);

// A Cyrillic letter in Latin letters, as Russian passports write names
// (Отчёт is Otchet, Щука is Shchuka, Объём is Obieem): а a, б b, в v, г g,
// д d, е e, ё e, ж zh, з z, и i, й i, к k, л l, м m, н n, о o, п p, р r,
// с s, т t, у u, ф f, х kh, ц ts, ч ch, ш sh, щ shch, ъ ie, ы y, ь (none),
// э e, ю iu, я ia; and the Ukrainian and Belarusian є ie, і i, ї i, ў u.
// Capital letters give a capital first letter (Ж is Zh). Nothing for any
// other character.
[[nodiscard]] std::optional<std::string_view> latinLettersOf(std::uint32_t character);

}  // namespace tarn::pjljob
