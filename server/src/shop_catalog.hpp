#pragma once
// The server's own copy of the shop table ("data/selling/selling.data", read with the game's
// table reader): what each product gives, found by the store product id the client sends, and
// the special pack the table offers for a period.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "settings.hpp"

namespace quibo::server {

// Arrows, clocks, glasses, bombs, bulbs.
using ProductContents = std::array<int, 5>;

class ShopCatalog {
  public:
    // Reads the table file; an unreadable or damaged file gives an error text.
    static std::optional<ShopCatalog> load(const std::string& path, std::string& error);

    std::optional<ProductContents> find(std::string_view storeProductId) const;
    std::size_t size() const { return products_.size(); }
    // The first product whose sixth column holds its offer period ("2026-12-01~2027-02-28"),
    // as a pack named by its product key; none when no row has one.
    const std::optional<SpecialPack>& specialPack() const { return specialPack_; }

  private:
    std::map<std::string, ProductContents, std::less<>> products_;
    std::optional<SpecialPack> specialPack_;
};

// "YYYY-MM-DD" with a month 1..12 and a day 1..31.
bool isIsoDate(std::string_view text);
// The day `seconds` (since 1970, UTC) falls on, as "YYYY-MM-DD".
std::string utcDate(std::int64_t seconds);
// Whether the pack is on offer on the day of `now`: from its start date to its end date, both
// days included.
bool packOffered(const SpecialPack& pack, std::int64_t now);

}  // namespace quibo::server
