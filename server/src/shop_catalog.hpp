#pragma once
// The server's own copy of the shop table ("data/selling/selling.data", read with the game's
// table reader): what each product gives, found by the store product id the client sends.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quibo::server {

// Arrows, clocks, glasses, bombs, bulbs.
using ProductContents = std::array<int, 5>;

class ShopCatalog {
  public:
    // Reads the table file; an unreadable or damaged file gives an error text.
    static std::optional<ShopCatalog> load(const std::string& path, std::string& error);

    std::optional<ProductContents> find(std::string_view storeProductId) const;
    std::size_t size() const { return products_.size(); }

  private:
    std::map<std::string, ProductContents, std::less<>> products_;
};

}  // namespace quibo::server
