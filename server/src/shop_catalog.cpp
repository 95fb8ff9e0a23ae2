/*
 * Reads the shop table into a map from store product id to the five counts the product gives, and
 * picks out the special pack offered for a period. Bad rows are logged and skipped, so loading
 * fails only when the file cannot be opened or is cut short before its first whole row. The date
 * helpers work on "YYYY-MM-DD" text, whose alphabetical order is also calendar order; the pack
 * check, the offer test and the settings reader depend on that.
 */
#include "shop_catalog.hpp"

#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/data_set.hpp"
#include "data/table_records.hpp"
#include "server_log.hpp"

namespace quibo::server {

namespace {

// A pack row's period: "start~end", two dates with the start first.
std::optional<SpecialPack> readPeriod(const SellingData& row, const std::string& path) {
    // Without a tilde the first part is the whole text and the second is empty, which fails the
    // date check. A second tilde makes the end date too long and fails it as well.
    const std::string& period = row.unused6;
    const auto tilde = period.find('~');
    SpecialPack pack{row.productKey, period.substr(0, tilde),
                     tilde == std::string::npos ? std::string() : period.substr(tilde + 1)};
    if (pack.code.empty() || !isIsoDate(pack.startDate) || !isIsoDate(pack.endDate) ||
        pack.endDate < pack.startDate) {
        serverLog("shop table %s: product '%s' has no readable offer period '%s'", path.c_str(),
                  row.storeProductId.c_str(), period.c_str());
        return std::nullopt;
    }
    return pack;
}

}  // namespace

bool isIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    // The length check above makes these fixed positions valid. The cast to unsigned char is
    // needed because isdigit is undefined for negative values. Month lengths are not looked at, so
    // "2026-02-31" passes.
    for (const std::size_t at : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
        if (std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
            return false;
        }
    }
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string utcDate(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

bool packOffered(const SpecialPack& pack, std::int64_t now) {
    const std::string today = utcDate(now);
    // For a pack from 2026-12-01 to 2027-02-28, a `now` late on 2027-02-28 UTC still counts, and
    // the offer ends at the next UTC midnight.
    return pack.startDate <= today && today <= pack.endDate;
}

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
    // A table that breaks off after some whole rows is still used with the rows it gave.
    if (set.overrun() && rows.empty()) {
        error = "the shop table " + path + " is damaged: no complete product";
        return std::nullopt;
    }
    ShopCatalog catalog;
    for (const auto& row : rows) {
        ProductContents contents{};
        // The loop stops at the first negative count. A list that is not exactly five long fails
        // before it is indexed.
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
        // emplace keeps the first row when a product id comes twice.
        catalog.products_.emplace(row->storeProductId, contents);
        // A row whose period cannot be read leaves the pack unset, so a later row can still supply
        // it.
        if (!catalog.specialPack_ && row->unused6.find('~') != std::string::npos) {
            catalog.specialPack_ = readPeriod(*row, path);
        }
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
