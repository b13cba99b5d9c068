#pragma once
// Texture images named by facetted solids, made readable for the JT output.

#include <string>

// For an existing file whose name ends in ".png": writes a 24-bit RGB copy of the image
// (palette, grey and alpha images flattened, alpha over black) into the temporary folder
// and gives its path in copy; the file named is never changed. 0 with the copy; 1 for any
// other name or a missing file (nothing done, copy empty); -1 when the image cannot be
// read or the copy written (error line, no copy left).
int convert_rmq24_image(const char* path, std::string& copy);
