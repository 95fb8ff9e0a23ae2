#include "shop_catalog.hpp"

#include <fstream>
#include <iterator>
#include <vector>

#include "data/data_set.hpp"
#include "data/table_records.hpp"
#include "server_log.hpp"

namespace quibo::server {

std::optional<ShopCatalog> ShopCatalog::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the shop table " + path;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    DataSet set(std::move(bytes));
    std::vector<kite::Ptr<SellingData>> rows;
    readRows<SellingData>(set, kSellingFile, rows, readSellingRow);
    if (set.overrun() && rows.empty()) {
        error = "the shop table " + path + " is damaged: no complete product";
        return std::nullopt;
    }
    ShopCatalog catalog;
    for (const auto& row : rows) {
        ProductContents contents{};
        bool valid = row->contents.size() == contents.size() && !row->storeProductId.empty();
        for (std::size_t i = 0; valid && i < contents.size(); ++i) {
            contents[i] = row->contents[i];
            valid = contents[i] >= 0;
        }
        if (!valid) {
            serverLog("shop table %s: product '%s' skipped (needs five counts of 0 or more)",
                      path.c_str(), row->storeProductId.c_str());
            continue;
        }
        catalog.products_.emplace(row->storeProductId, contents);
    }
    return catalog;
}

std::optional<ProductContents> ShopCatalog::find(std::string_view storeProductId) const {
    const auto found = products_.find(storeProductId);
    if (found == products_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace quibo::server
