#pragma once
// The folder of downloadable update files (manifest, version file, packages), served read-only
// under /update/. A request names a file below the folder and nothing else: every part of the
// path is opened one by one below the folder's own descriptor, never following a symbolic link,
// so no name (not "..", not an encoded slash, not a link planted in the folder) reaches a file
// outside it. Only regular files are sent; folders are never listed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http_server.hpp"

namespace quibo::server {

inline constexpr std::string_view kUpdatePrefix = "/update/";

class UpdateFolder {
  public:
    // Null with `error` set when the folder cannot be opened.
    static std::unique_ptr<UpdateFolder> open(const std::string& path, std::string& error);
    ~UpdateFolder();
    UpdateFolder(const UpdateFolder&) = delete;
    UpdateFolder& operator=(const UpdateFolder&) = delete;

    // `name`: the request's path after the prefix, still percent-encoded.
    HttpReply serve(std::string_view method, std::string_view name) const;

  private:
    explicit UpdateFolder(int folder) : folder_(folder) {}
    // An open descriptor of the regular file `name` names, or -1.
    int openBelow(std::string_view name, unsigned& status) const;

    int folder_ = -1;
};

}  // namespace quibo::server
