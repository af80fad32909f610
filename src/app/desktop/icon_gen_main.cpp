// zelkor-icon-gen: renders the application icon (SVG) into the square PNG sizes of the hicolor
// icon theme: <out>/<size>x<size>/apps/app.zelkor.pos.png for each size given.
// Usage: zelkor-icon-gen <icon.svg> <out folder> <size>...
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  // At least three arguments are needed: the SVG, the output folder and one or more sizes. Exit
  // code 2 marks bad usage, 1 a render or write failure.
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <icon.svg> <out folder> <size>...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[2];
  for (int i = 3; i < argc; ++i) {
    // atoi gives 0 for text that is not a number, so "abc" and "0" are both refused here, while
    // "48px" reads as 48.
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    GError* error = nullptr;
    // The SVG is rendered anew for each size, at size by size pixels.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
    if (pixbuf == nullptr) {
      std::fprintf(stderr, "cannot render %s: %s\n", argv[1], error ? error->message : "?");
      if (error) g_error_free(error);
      return 1;
    }
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = out / dims / "apps";
    std::filesystem::create_directories(folder);
    // For size 48 this writes <out>/48x48/apps/app.zelkor.pos.png.
    const std::string file = (folder / "app.zelkor.pos.png").string();
    const gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr);
    // The pixbuf is released before the save result is checked, so both the failure exit and the
    // next loop turn start without it.
    g_object_unref(pixbuf);
    if (!saved) {
      std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error ? error->message : "?");
      if (error) g_error_free(error);
      return 1;
    }
  }
  return 0;
}
