# libvips with its C++ API and only the codecs of the formats Orvane accepts
# (JPEG, PNG, TIFF, WebP) plus EXIF and ICC; BMP is read by Orvane itself.
from=libvips-dev
deps=(glib expat libjpeg-turbo libpng tiff libwebp libexif lcms2 zlib)
build() {
  local off=(cfitsio cgif fftw fontconfig gsf heif imagequant jpeg-xl magick matio nifti
             openexr openjpeg openslide orc pangocairo pdfium poppler quantizr rsvg spng modules)
  local on=(jpeg png tiff webp exif lcms zlib)
  meson_lib -Dcplusplus=true -Dexamples=false -Ddoxygen=false -Dgtk_doc=false \
    -Dintrospection=false -Dvapi=false -Dnsgif=false -Dppm=false -Danalyze=false -Dradiance=false \
    $(printf -- '-D%s=disabled ' "${off[@]}") $(printf -- '-D%s=enabled ' "${on[@]}")
}
