// The lists of pictures the loading screen preloads for the next screen, made from the
// pictures the baker drew with that screen among their "screens".

#include "bake_steps.hpp"
#include "screens.hpp"
#include "table_encoder.hpp"

namespace quibo::baker {

void bakeFileNameLists(BakeContext& context) {
    for (const std::string_view screen : preloadScreens()) {
        TableBuilder builder({"fileName"});
        for (const std::string& name : context.out.tagged(screen)) {
            builder.addRow({Cell(name)});
        }
        const std::string output = "data/filenames/" + std::string(screen) + "_filename.data";
        context.out.write(output, builder.bytes(), "content/pictures (screens)",
                          context.diagnostics);
    }
}

}  // namespace quibo::baker
