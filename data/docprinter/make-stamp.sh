#!/bin/sh
# Draws the line every printed page carries at its bottom into stamp.pgm (a
# grey coverage map: 0 paper, 255 ink), which the build puts into the
# kovira-docloader backend. Run it again after changing the text; it needs
# ImageMagick and the Tahoma-compatible bold font of fonts-wine. Keep the text
# in step with kStampText in src/docprinter/monitor/BottomStamp.h.
set -eu
text="This page was printed with Kovira Live Document Loader. www.kovira-live.example"
font=/usr/share/wine/fonts/tahomabd.ttf
cd "$(dirname "$0")"
convert -background black -fill white -font "$font" -pointsize 10 -density 72 \
  label:"$text" -depth 8 -colorspace gray stamp.pgm
