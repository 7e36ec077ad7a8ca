#pragma once
// PNG pictures that go into the PDF as they are. A PDF reader un-filters the rows of such a
// picture itself, through the PNG predictors of its Flate filter, and reads its grey, RGB or
// palette samples at the PNG's own bit depth, so the picture is neither decoded nor compressed
// again, however many pixels it has, and the reader shows the pixels DecodePng gives.

#include <cstddef>

namespace quendal {

struct TPngInfo;
class TPdfImage;

// Whether the picture can go as it is: no interlacing, grey of depth 1 to 8, RGB of depth 8 or
// palette colours of depth 1 to 8, and no transparent grey or RGB value. A palette's
// transparency is composited onto white in the palette itself.
bool PassesThrough(const TPngInfo& Info);

// Fills Img with a picture that passes through, whose image data CheckPngRows found to inflate
// to exactly its rows in the first Length bytes. The image data move from Info into Img.
void LoadPngAsIs(TPngInfo& Info, std::size_t Length, TPdfImage& Img);

} // namespace quendal
