#!/bin/sh
# Makes the images of samples/ (drawn here with ImageMagick, nothing taken
# from elsewhere) and the comment files beside them, in UTF-8, Shift-JIS and
# JIS, so that `make run` shows images with Japanese and Latin comments.
# Run it after changing a sample and commit the results. Needs ImageMagick
# (convert) and iconv.
set -eu
out=$(dirname "$0")/../samples
mkdir -p "$out"
cd "$out"

# Deterministic files: no time stamps or other metadata in the images.
im() { convert "$@"; }

# 01: cherry blossoms on a spring sky (JPEG), comment in UTF-8.
blossoms=$(awk 'BEGIN { srand(7); for (i = 0; i < 140; i++) {
    x = 420 + rand() * 520; y = 40 + rand() * 360; r = 6 + rand() * 12;
    printf "circle %d,%d %d,%d ", x, y, x + r, y } }')
im -size 960x640 gradient:'#fde2ec-#8fbdf2' \
   -fill '#5a3a24' -stroke '#5a3a24' -strokewidth 26 -draw "line 330,640 520,330" \
   -strokewidth 14 -draw "line 500,360 700,230" -draw "line 470,400 830,360" \
   -draw "line 520,330 600,120" -stroke none \
   -fill '#f6a9c4' -draw "$blossoms" \
   -fill '#ffd3e2' -draw "circle 640,210 640,226 circle 760,330 760,344 circle 580,150 580,162" \
   -fill '#7cb870' -draw "rectangle 0,600 960,640" \
   -strip -quality 85 01-sakura.jpg
cat > 01-sakura.txt <<'TEXT'
春の桜 — 満開の枝が空いっぱいに広がっています。
Cherry blossoms in spring: the branches in full bloom fill the sky.
TEXT

# 02: a harbour at dusk (PNG, indexed colours), comment in Shift-JIS.
streaks=$(awk 'BEGIN { srand(3); for (i = 0; i < 40; i++) {
    y = 390 + rand() * 120; x = 300 + rand() * 200; w = 20 + rand() * 60;
    printf "line %d,%d %d,%d ", x, y, x + w, y } }')
im -size 800x520 gradient:'#2b1d4f-#f49a52' \
   -fill '#ffd27a' -draw "circle 400,380 400,330" \
   -fill '#1d2f4f' -draw "rectangle 0,380 800,520" \
   -stroke '#f7c27a' -strokewidth 2 -draw "$streaks" -stroke none \
   -fill '#0f1726' -draw "polygon 90,420 250,420 230,445 110,445" \
   -draw "line 170,420 170,330" -draw "polygon 172,335 172,410 225,410" \
   -draw "polygon 560,430 720,430 700,452 580,452" -draw "rectangle 600,405 660,430" \
   -strip PNG8:02-harbour.png
printf '%s\n' "港の夕暮れ。漁船が静かに帰ってきます。" \
  "Dusk at the harbour: the fishing boats come home quietly." |
  iconv -f UTF-8 -t CP932 > 02-harbour.txt

# 03: paper lanterns at night (GIF), comment in JIS (ISO-2022-JP).
lanterns=""
for x in 90 210 330 450; do
  lanterns="$lanterns ellipse $x,170 42,58 0,360"
done
im -size 540x360 gradient:'#0b1024-#23264a' \
   -stroke '#4a4a4a' -strokewidth 3 -draw "line 0,90 540,110" -stroke none \
   -fill '#ffcf5a' -draw "$(echo "$lanterns" | sed 's/42,58/50,66/g')" \
   -fill '#d8342c' -draw "$lanterns" \
   -fill '#2a1a10' -draw "rectangle 70,106 110,116 rectangle 190,108 230,118 rectangle 310,110 350,120 rectangle 430,112 470,122" \
   -draw "rectangle 70,224 110,234 rectangle 190,224 230,234 rectangle 310,224 350,234 rectangle 430,224 470,234" \
   -colors 32 -strip 03-lanterns.gif
printf '%s\n' "夏祭りの提灯。" "Paper lanterns of a summer festival." |
  iconv -f UTF-8 -t ISO-2022-JP > 03-lanterns.doc

# 04: waves (WebP), comment in Latin text with accents (UTF-8).
# Each wave is drawn as short lines (a stroked polyline would be closed).
waves=$(awk 'BEGIN { for (row = 0; row < 6; row++) { b = 120 + row * 60;
    for (x = 0; x < 800; x += 10)
        printf "line %d,%d %d,%d ", x, b + 18 * sin(x / 60 + row),
            x + 10, b + 18 * sin((x + 10) / 60 + row) } }')
im -size 800x500 gradient:'#9fd8f5-#0c3f73' \
   -fill none -stroke '#e9f6ff' -strokewidth 4 -draw "$waves" \
   -strip -quality 80 04-waves.webp
cat > 04-waves.hed <<'TEXT'
Vagues de l'océan — les crêtes blanches se suivent jusqu'à l'horizon.
Ocean waves: white crests follow one another to the horizon.
TEXT

# 05: tiles (TIFF, deflate), no comment.
tiles=$(awk 'BEGIN { for (y = 0; y < 300; y += 50) for (x = 0; x < 400; x += 50)
    if ((x + y) % 100 == 0) printf "rectangle %d,%d %d,%d ", x, y, x + 49, y + 49 }')
im -size 400x300 xc:'#f0c850' -fill '#3c78b4' -draw "$tiles" \
   -fill '#c83c3c' -draw "circle 200,150 200,90" \
   -compress zip -strip 05-tiles.tiff

# 06: coloured dots (BMP, 24-bit), no comment.
dots=$(awk 'BEGIN { for (y = 15; y < 150; y += 30) for (x = 15; x < 200; x += 30)
    printf "fill rgb(%d,%d,%d) circle %d,%d %d,%d ", x, y * 1.6, 255 - x, x, y, x + 10, y }')
im -size 200x150 xc:'#f4f1ea' -draw "$dots" -strip BMP3:06-dots.bmp
