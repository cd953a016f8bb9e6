#!/usr/bin/python3
"""Draws every picture of the skin package into skin/, and checks them against the layouts.

Contents, in order:
  1. Palette and picture table (name -> stored size, the size the window shows it at)
  2. Canvas: supersampled drawing into alpha masks, colourised and composited
  3. Shared motifs: logo mark, mascot, speech bubble, check boxes, buttons
  4. One function per picture or family of pictures
  5. --check: every picture a layout names exists with the size its role needs, and every
     double-size copy is exactly twice its picture
  6. --preview DIR: rough renderings of the windows, for looking at the design

Usage (Debian's interpreter, which has Pillow; a pyenv python3 on PATH may not):
  /usr/bin/python3 tools/draw_skin.py            draw all pictures into skin/
  /usr/bin/python3 tools/draw_skin.py --check    verify skin/ against the layouts
  /usr/bin/python3 tools/draw_skin.py --preview /tmp/skin-preview

Every picture is drawn at 4x and reduced with LANCZOS. A picture that the layout stretches to
another size (the 140 x 42 message-box buttons shown at 84 x 36, the 522 x 393 backgrounds shown
at 520 x 391) is drawn in the coordinates of the shown size and then resampled to its stored size,
so that the window, which stretches it back, shows round corners round and text undistorted.

A few small pictures whose edges a stretch blurs most (the message box's tip logo, the check
marks, minimise and close) also get a double-size copy, "name@2x.png", drawn from the same
shapes at twice the density; the kit draws it from 150 % up.
"""
import math
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIN = os.path.join(ROOT, "skin")
FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
# Mask pixels per stored pixel; SCALE, mask pixels per logical pixel, is this times DENSITY.
SUPERSAMPLE = 4
# Stored pixels per logical pixel: 1 for the pictures, 2 while their double-size copies are drawn.
DENSITY = 1
SCALE = SUPERSAMPLE * DENSITY

# ---------------------------------------------------------------------------------------------
# 1. Palette and picture table

BRAND = (0x2A, 0x72, 0xEB)          # white text on it reaches 4.5:1
BRAND_HOT = (0x4A, 0x90, 0xF8)      # also carries the dark text of the uninstall button's hover
BRAND_DOWN = (0x1F, 0x5F, 0xD2)
BRAND_SKY = (0x4C, 0x9D, 0xFF)      # top of the large brand grounds
BRAND_DEEP = (0x26, 0x6A, 0xEC)     # bottom of the large brand grounds
ACCENT = (0x3E, 0xD6, 0xFF)         # small highlights only
LIGHT = (0xF5, 0xF7, 0xFB)          # the light ground under dark text
LINE = (0xDC, 0xE2, 0xEB)
TRACK = (0xE0, 0xE6, 0xEF)
INK = (0x38, 0x38, 0x38)
WHITE = (0xFF, 0xFF, 0xFF)
CLOSE_HOT = (0xF2, 0x55, 0x55)
CLOSE_DOWN = (0xD6, 0x3E, 0x3E)

# name: (stored width, stored height, shown width, shown height). The shown size is the size of
# the control that stretches the picture, where it differs from the stored size.
PICTURES = {
    "box_bk.png": (353, 180, 353, 180),
    "lb_box_tip.png": (35, 35, 35, 35),
    "btn_box_norm.png": (140, 42, 84, 36),
    "btn_box_hove.png": (140, 42, 84, 36),
    "btn_box_down.png": (140, 42, 84, 36),
    "btn_close_norm.png": (23, 23, 23, 23),
    "btn_close_hove.png": (23, 23, 23, 23),
    "btn_close_down.png": (23, 23, 23, 23),
    "btn_min_norm.png": (23, 23, 23, 23),
    "btn_min_hove.png": (23, 23, 23, 23),
    "btn_min_down.png": (23, 23, 23, 23),
    "bk_inst_finish.png": (522, 393, 520, 391),
    "bk_inst_on.png": (522, 393, 520, 391),
    "btn_inst_now_norm.png": (190, 55, 150, 42),
    "btn_inst_now_hove.png": (190, 55, 150, 42),
    "btn_inst_now_down.png": (190, 55, 150, 42),
    "btn_inst_finish_norm.png": (100, 34, 100, 34),
    "btn_inst_finish_hove.png": (100, 34, 100, 34),
    "btn_inst_finish_down.png": (100, 34, 100, 34),
    "btn_uninst.png": (100, 34, 100, 34),
    "comb_norm.png": (366, 34, 366, 34),
    "comb_hove.png": (366, 34, 366, 34),
    "ck_norm.png": (15, 15, 15, 15),
    "ck_hove.png": (15, 15, 15, 15),
    "ck_down.png": (15, 15, 15, 15),
    "uninstall_norm.png": (15, 15, 15, 15),
    "uninstall_hove.png": (15, 15, 15, 15),
    "uninstall_down.png": (15, 15, 15, 15),
    "lb_inst_on.png": (650, 288, 270, 100),
    "lb_inst_finish.png": (650, 288, 270, 100),
    "prg_full.png": (443, 9, 443, 9),
    "bk_uninst.png": (500, 344, 498, 342),
    "lb_cry.png": (365, 264, 365, 264),
    "lb_finish.png": (316, 225, 316, 225),
    "btnCustomDown.png": (11, 7, 11, 7),
    "btnCustomUp.png": (11, 7, 11, 7),
    "chooseWnd.png": (674, 447, 674, 447),
    "chooseWndNorm.png": (178, 42, 178, 42),
    "chooseWndHove.png": (178, 42, 178, 42),
    "chooseWndDown.png": (178, 42, 178, 42),
    "ck_no_norm.png": (20, 15, 20, 15),
    "ck_no_hove.png": (20, 15, 20, 15),
    "ck_push_norm.png": (19, 15, 19, 15),
    "ck_push_hove.png": (19, 15, 19, 15),
    "lb_inst_on1.png": (650, 288, 650, 288),
    "lb_inst_finish1.png": (650, 288, 650, 288),
    "lb_sad.png": (72, 72, 72, 72),
    "lb_start_logo.png": (224, 184, 224, 184),
    "updateOk.png": (176, 18, 176, 18),
}
ICON = "lb_start_logo.ico"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Set by the windows' code rather than by a layout.
SET_BY_CODE = ("btnCustomDown.png", "btnCustomUp.png", "lb_cry.png", "lb_finish.png", "prg_full.png")
# Named by the install layout but deliberately not in the package: the label stays empty.
ABSENT_BY_DESIGN = ("lb_start_page.png",)
BACKGROUNDS = ("box_bk.png", "bk_inst_finish.png", "bk_inst_on.png", "bk_uninst.png", "chooseWnd.png")
# The pictures with a double-size copy; the rest of the skin is stretched on large screens.
DOUBLE_SIZE = ("lb_box_tip.png", "ck_norm.png", "ck_hove.png", "ck_down.png",
               "uninstall_norm.png", "uninstall_hove.png", "uninstall_down.png",
               "btn_min_norm.png", "btn_min_hove.png", "btn_min_down.png",
               "btn_close_norm.png", "btn_close_hove.png", "btn_close_down.png")


def double_name(name):
    stem, extension = os.path.splitext(name)
    return stem + "@2x" + extension
LAYOUTS = ("ComboxInputSettingInst.xml", "InputSettingInst.xml", "InputSettingUninst.xml",
           "InputUpdate.xml")

# Install window geometry the backgrounds are drawn around (window coordinates).
INSTALL_SPLIT = 300        # brand above, light below: the options and the path row sit below
UNINSTALL_SPLIT = 266      # below the feedback box, above the buttons and the progress row
UPDATE_SPLIT = 300
WINDOW_RADIUS = 8


# ---------------------------------------------------------------------------------------------
# 2. Canvas

_fonts = {}


def font(size):
    key = round(size * SCALE)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_FILE, key, index=0)
    return _fonts[key]


def rgba(colour, alpha=1.0):
    return (colour[0], colour[1], colour[2], round(255 * alpha))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    """Logical pixels in, SCALE-times larger masks underneath; every shape is a mask that is
    then coloured, so anti-aliased edges never pick up the colour of empty pixels."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.size = (width * SCALE, height * SCALE)
        self.image = Image.new("RGBA", self.size, (0, 0, 0, 0))

    # Masks -------------------------------------------------------------------------------
    def mask(self):
        return Image.new("L", self.size, 0)

    @staticmethod
    def box(x0, y0, x1, y1):
        return (round(x0 * SCALE), round(y0 * SCALE), round(x1 * SCALE) - 1, round(y1 * SCALE) - 1)

    def rrect_mask(self, rect, radius, mask=None):
        mask = mask or self.mask()
        ImageDraw.Draw(mask).rounded_rectangle(self.box(*rect), radius=round(radius * SCALE), fill=255)
        return mask

    def ellipse_mask(self, rect, mask=None):
        mask = mask or self.mask()
        ImageDraw.Draw(mask).ellipse(self.box(*rect), fill=255)
        return mask

    def line_mask(self, points, width, mask=None, joint="curve"):
        mask = mask or self.mask()
        draw = ImageDraw.Draw(mask)
        scaled = [(x * SCALE, y * SCALE) for x, y in points]
        w = round(width * SCALE)
        draw.line(scaled, fill=255, width=w, joint=joint)
        # Round caps: the line primitive ends square.
        for x, y in (scaled[0], scaled[-1]):
            draw.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=255)
        return mask

    def arc_mask(self, rect, start, end, width, mask=None):
        mask = mask or self.mask()
        draw = ImageDraw.Draw(mask)
        draw.arc(self.box(*rect), start, end, fill=255, width=round(width * SCALE))
        return mask

    def text_mask(self, xy, text, size, anchor="mm", bold=False, mask=None):
        mask = mask or self.mask()
        stroke = max(1, round(size * SCALE * (0.022 if bold is True else bold))) if bold else 0
        ImageDraw.Draw(mask).text((xy[0] * SCALE, xy[1] * SCALE), text, font=font(size), fill=255,
                                  anchor=anchor, stroke_width=stroke, stroke_fill=255)
        return mask

    @staticmethod
    def text_width(text, size):
        return font(size).getlength(text) / SCALE

    # Paint -------------------------------------------------------------------------------
    def gradient(self, top, bottom, y0=0, y1=None, horizontal=False):
        """A full-canvas picture going from top to bottom between y0 and y1 (x0, x1)."""
        extent = self.width if horizontal else self.height
        y1 = extent if y1 is None else y1
        steps = (self.size[0] if horizontal else self.size[1])
        strip = Image.new("RGBA", (steps, 1) if horizontal else (1, steps))
        for i in range(steps):
            pos = (i + 0.5) / SCALE
            t = min(1.0, max(0.0, (pos - y0) / max(1e-6, y1 - y0)))
            c = tuple(round(top[k] + (bottom[k] - top[k]) * t) for k in range(len(top)))
            if len(c) == 3:
                c = c + (255,)
            strip.putpixel((i, 0) if horizontal else (0, i), c)
        return strip.resize(self.size, Image.NEAREST)

    def paint(self, mask, paint, alpha=1.0):
        if isinstance(paint, Image.Image):
            layer = paint.copy()
            a = Image.eval(mask, lambda v: round(v * alpha)) if alpha < 1.0 else mask
            layer.putalpha(ImageChops.multiply(layer.getchannel("A"), a))
        else:
            colour = rgba(paint[:3], (paint[3] / 255 if len(paint) == 4 else 1.0) * alpha)
            layer = Image.new("RGBA", self.size, colour)
            layer.putalpha(Image.eval(mask, lambda v, a=colour[3]: v * a // 255))
        self.image.alpha_composite(layer)

    def shadow(self, mask, blur, offset=(0, 0), colour=(0x10, 0x3A, 0x9A), alpha=0.3):
        moved = Image.new("L", self.size, 0)
        moved.paste(mask, (round(offset[0] * SCALE), round(offset[1] * SCALE)))
        self.paint(moved.filter(ImageFilter.GaussianBlur(blur * SCALE)), colour, alpha)

    def clip_to(self, mask):
        self.image.putalpha(ImageChops.multiply(self.image.getchannel("A"), mask))

    def result(self, stored=None):
        size = (self.width * DENSITY, self.height * DENSITY)
        shown = self._clamped(self.image.resize(size, Image.LANCZOS))
        if stored:
            stored = (stored[0] * DENSITY, stored[1] * DENSITY)
        if stored and stored != size:
            return self._clamped(shown.resize(stored, Image.BICUBIC))
        return shown

    def _clamped(self, image):
        # LANCZOS rings: keep pixels that nothing covers fully transparent (window corners).
        covered = self.image.getchannel("A").resize(image.size, Image.BOX).point(
            lambda v: 255 if v > 0 else 0)
        image.putalpha(ImageChops.multiply(image.getchannel("A"), covered))
        return image


def save(image, name):
    assert image.mode == "RGBA"
    if DENSITY != 1:
        # Functions draw their whole family; only the chosen ones are kept at double size.
        if name not in DOUBLE_SIZE:
            return
        name_stored = double_name(name)
    else:
        name_stored = name
    expected = tuple(v * DENSITY for v in PICTURES[name][:2])
    assert image.size == expected, (name_stored, image.size, expected)
    image.save(os.path.join(SKIN, name_stored), optimize=True)


def canvas_for(name):
    _, _, w, h = PICTURES[name]
    return Canvas(w, h)


def finish(canvas, name):
    sw, sh, _, _ = PICTURES[name]
    save(canvas.result((sw, sh)), name)


# ---------------------------------------------------------------------------------------------
# 3. Shared motifs

def logo(c, cx, cy, size, style="white", shadow=True):
    """The mark: a rounded key cap carrying the character 输 and a short cursor bar."""
    half = size / 2
    rect = (cx - half, cy - half, cx + half, cy + half)
    body = c.rrect_mask(rect, size * 0.27)
    if shadow:
        c.shadow(body, size * 0.08, (0, size * 0.05), alpha=0.35)
    if style == "white":
        c.paint(body, WHITE)
        ink = c.gradient(BRAND_SKY, BRAND_DOWN, cy - half, cy + half)
    else:
        c.paint(body, c.gradient(BRAND_SKY, BRAND_DOWN, cy - half, cy + half))
        ink = WHITE
    c.paint(c.text_mask((cx - size * 0.06, cy + size * 0.0), "输", size * 0.55, bold=0.012), ink)
    # The text caret after the character: typing, in one stroke.
    caret = (cx + size * 0.245, cy - size * 0.17, cx + size * 0.30, cy + size * 0.18)
    c.paint(c.rrect_mask(caret, size * 0.025), ACCENT if style == "white" else WHITE)


def mascot(c, cx, cy, size, mood):
    """The key cap again, with a face: the same shape as the logo, so the farewell pages stay
    recognisably ours."""
    half = size / 2
    rect = (cx - half, cy - half, cx + half, cy + half)
    body = c.rrect_mask(rect, size * 0.27)
    c.shadow(body, size * 0.07, (0, size * 0.06), alpha=0.35)
    c.paint(body, WHITE)
    # A soft lower band gives the cap some depth.
    band = c.rrect_mask((rect[0], cy + size * 0.30, rect[2], rect[3]), size * 0.27)
    c.paint(ImageChops.multiply(band, body), (0xE3, 0xEC, 0xFB))
    face = BRAND_DOWN
    eye_y = cy - size * 0.06
    dx = size * 0.19
    stroke = max(1.6, size * 0.045)
    if mood == "sad":
        for sign in (-1, 1):
            ex = cx + sign * dx
            # Brows slanting up towards the middle.
            c.paint(c.line_mask([(ex + sign * size * 0.08, eye_y - size * 0.11),
                                 (ex - sign * size * 0.06, eye_y - size * 0.16)], stroke * 0.8), face)
            c.paint(c.ellipse_mask((ex - size * 0.045, eye_y - size * 0.05,
                                    ex + size * 0.045, eye_y + size * 0.05)), face)
        # Tear under the left eye.
        tx, ty = cx - dx - size * 0.03, eye_y + size * 0.12
        tear = c.ellipse_mask((tx - size * 0.04, ty, tx + size * 0.04, ty + size * 0.08))
        ImageDraw.Draw(tear).polygon([((tx - size * 0.036) * SCALE, (ty + size * 0.035) * SCALE),
                                      ((tx + size * 0.036) * SCALE, (ty + size * 0.035) * SCALE),
                                      (tx * SCALE, (ty - size * 0.04) * SCALE)], fill=255)
        c.paint(tear, (0x59, 0xC8, 0xFF))
        # Frown.
        mouth = (cx - size * 0.12, cy + size * 0.12, cx + size * 0.12, cy + size * 0.30)
        c.paint(c.arc_mask(mouth, 200, 340, stroke), face)
    else:
        for sign in (-1, 1):
            ex = cx + sign * dx
            c.paint(c.arc_mask((ex - size * 0.08, eye_y - size * 0.05, ex + size * 0.08,
                                eye_y + size * 0.09), 200, 340, stroke), face)
            blush = (ex - size * 0.07, cy + size * 0.06, ex + size * 0.07, cy + size * 0.13)
            c.paint(c.ellipse_mask(blush), (0xFF, 0x9E, 0xB4), 0.55)
        smile = c.mask()
        ImageDraw.Draw(smile).chord(c.box(cx - size * 0.13, cy + size * 0.00, cx + size * 0.13,
                                          cy + size * 0.24), 0, 180, fill=255)
        c.paint(smile, face)
        tongue = c.ellipse_mask((cx - size * 0.06, cy + size * 0.13, cx + size * 0.06, cy + size * 0.22))
        c.paint(ImageChops.multiply(tongue, smile), (0xFF, 0x86, 0x9A))


def bubble(c, rect, text, size, tail_x, tail_down=True):
    """A white speech bubble with a tail towards the speaker."""
    x0, y0, x1, y1 = rect
    shape = c.rrect_mask(rect, (y1 - y0) / 2)
    tail = size * 0.55
    ty = y1 if tail_down else y0
    sign = 1 if tail_down else -1
    ImageDraw.Draw(shape).polygon([((tail_x - tail * 0.7) * SCALE, (ty - sign * 2) * SCALE),
                                   ((tail_x + tail * 0.5) * SCALE, (ty - sign * 2) * SCALE),
                                   ((tail_x - tail * 0.9) * SCALE, (ty + sign * tail) * SCALE)],
                                  fill=255)
    c.shadow(shape, 4, (0, 2), alpha=0.25)
    c.paint(shape, WHITE)
    c.paint(c.text_mask(((x0 + x1) / 2, (y0 + y1) / 2), text, size), INK)


def sparkle(c, cx, cy, r, alpha=0.9):
    m = c.mask()
    pts = []
    for i in range(8):
        a = math.pi / 4 * i
        rr = r if i % 2 == 0 else r * 0.28
        pts.append(((cx + rr * math.cos(a)) * SCALE, (cy + rr * math.sin(a)) * SCALE))
    ImageDraw.Draw(m).polygon(pts, fill=255)
    c.paint(m, WHITE, alpha)


def tick(c, rect, colour, width):
    x0, y0, x1, y1 = rect
    w, h = x1 - x0, y1 - y0
    c.paint(c.line_mask([(x0 + w * 0.24, y0 + h * 0.52), (x0 + w * 0.43, y0 + h * 0.70),
                         (x0 + w * 0.77, y0 + h * 0.32)], width, joint="curve"), colour)


def check_box(name, state, ground):
    """15 x 15 check boxes. On a light ground: white box, grey then brand border, brand fill
    when ticked. On the brand ground (the uninstall reasons): white outline, white fill when
    ticked."""
    c = canvas_for(name)
    outer = (0.5, 0.5, 14.5, 14.5)
    inner = (1.7, 1.7, 13.3, 13.3)
    if ground == "light":
        if state == "down":
            c.paint(c.rrect_mask(outer, 3.2), BRAND)
            tick(c, outer, WHITE, 1.7)
        else:
            c.paint(c.rrect_mask(outer, 3.2), BRAND if state == "hove" else (0xB4, 0xBF, 0xCE))
            c.paint(c.rrect_mask(inner, 2.2), WHITE if state == "norm" else (0xF0, 0xF6, 0xFF))
    else:
        if state == "down":
            c.paint(c.rrect_mask(outer, 3.2), WHITE)
            tick(c, outer, BRAND, 1.7)
        else:
            ring = c.rrect_mask(outer, 3.2)
            ImageDraw.Draw(ring).rounded_rectangle(c.box(*inner), radius=round(2.2 * SCALE), fill=0)
            c.paint(ring, WHITE, 0.85 if state == "norm" else 1.0)
            c.paint(c.rrect_mask(inner, 2.2), WHITE, 0.12 if state == "norm" else 0.28)
    finish(c, name)


def check_boxes():
    for state in ("norm", "hove", "down"):
        check_box("ck_%s.png" % state, state, "light")
        check_box("uninstall_%s.png" % state, state, "brand")


def pill_button(name, fill_top, fill_bottom, shadow=0.0, highlight=0.18, outline=None, inset=0.0,
                ring=0.0):
    c = canvas_for(name)
    w, h = c.width, c.height
    rect = (inset, inset * 0.5, w - inset, h - inset * 1.5) if shadow else (0.5, 0.5, w - 0.5, h - 0.5)
    radius = (rect[3] - rect[1]) / 2
    body = c.rrect_mask(rect, radius)
    if shadow:
        c.shadow(body, inset * 0.45, (0, inset * 0.5), colour=(0x0B, 0x2C, 0x7A), alpha=shadow)
    if ring:
        # A light ring separates a blue button from the blue ground it sits on.
        c.paint(body, WHITE, ring)
        rect = (rect[0] + 1.2, rect[1] + 1.2, rect[2] - 1.2, rect[3] - 1.2)
        radius -= 1.2
        body = c.rrect_mask(rect, radius)
    if outline:
        c.paint(body, outline)
        rect = (rect[0] + 1, rect[1] + 1, rect[2] - 1, rect[3] - 1)
        body = c.rrect_mask(rect, radius - 1)
    c.paint(body, c.gradient(fill_top, fill_bottom, rect[1], rect[3]))
    if highlight:
        # A faint light along the upper edge, as if lit from above.
        top = c.rrect_mask((rect[0], rect[1], rect[2], rect[3]), radius)
        lower = c.rrect_mask((rect[0], rect[1] + 1.2, rect[2], rect[3] + 1.2), radius)
        c.paint(ImageChops.subtract(top, lower), WHITE, highlight)
    finish(c, name)


# ---------------------------------------------------------------------------------------------
# 4. Pictures

def window_shape(c, radius=WINDOW_RADIUS):
    return c.rrect_mask((0, 0, c.width, c.height), radius)


def brand_ground(c, split, sky=BRAND_SKY, deep=BRAND_DEEP, circles=()):
    shape = window_shape(c)
    c.paint(shape, LIGHT)
    top = c.mask()
    ImageDraw.Draw(top).rectangle(c.box(0, 0, c.width, split), fill=255)
    top = ImageChops.multiply(top, shape)
    c.paint(top, c.gradient(sky, deep, 0, split))
    for (x, y, r, a) in circles:
        ring = ImageChops.multiply(c.ellipse_mask((x - r, y - r, x + r, y + r)), top)
        c.paint(ring, WHITE, a)
    # A hairline under the brand area keeps the edge clean on any screen.
    line = c.mask()
    ImageDraw.Draw(line).rectangle(c.box(0, split, c.width, split + 1), fill=255)
    c.paint(ImageChops.multiply(line, shape), LINE)
    return shape


def install_background(name, with_track):
    c = canvas_for(name)
    # Decoration stays away from the picture labels at 80..350 x 134..234, which the finished
    # and installing states lay over this ground.
    circles = ((470, -30, 150, 0.07), (520, 40, 95, 0.06), (-40, 250, 105, 0.06))
    shape = brand_ground(c, INSTALL_SPLIT, circles=circles)
    logo(c, 260, 86, 76)
    c.paint(c.text_mask((260, 144), "Vantri输入法", 19, bold=True), WHITE)
    if not with_track:
        c.paint(c.text_mask((260, 192), "懂你的智能输入法", 16), WHITE, 0.95)
        c.paint(c.text_mask((260, 216), "海量词库 · 精准联想 · 轻快流畅", 12), WHITE, 0.72)
    else:
        c.paint(c.rrect_mask((35, 336, 475, 344), 4), TRACK)
    c.clip_to(shape)
    finish(c, name)


def picture_label_ground(c, split_local, rows):
    """The part of the installing/finished picture that covers the start page's slogan:
    the brand gradient of the background at those window rows, so the swap is seamless."""
    y_window0, y_window1 = rows
    # A soft top edge: a hard one rings into a visible line once the picture is resampled.
    ground = Image.new("L", (1, c.size[1]))
    for row in range(c.size[1]):
        t = (row / SCALE - (split_local - 6)) / 6
        ground.putpixel((0, row), round(255 * min(1.0, max(0.0, t))))
    ground = ground.resize(c.size, Image.NEAREST)
    # Window row y is local row y - 134; the background gradient runs from 0 to INSTALL_SPLIT.
    t0 = (y_window0) / INSTALL_SPLIT
    t1 = (y_window1) / INSTALL_SPLIT
    c.paint(ground, c.gradient(mix(BRAND_SKY, BRAND_DEEP, t0), mix(BRAND_SKY, BRAND_DEEP, t1), 0, c.height))


def inst_finish_picture(name, opaque):
    # Shown at 270 x 100 at window 80,134: centre on the window's middle, x 260 -> local 180.
    c = canvas_for(name) if opaque else Canvas(650, 288)
    if opaque:
        picture_label_ground(c, 24, (134, 234))
        cx, top = 180, 24
        badge_r = 12
        head = (cx + 10, top + 30)
        c.paint(c.ellipse_mask((head[0] - 48 - badge_r * 2 - 4, head[1] - badge_r,
                                head[0] - 48 - 4, head[1] + badge_r)), WHITE)
        tick(c, (head[0] - 48 - badge_r * 2 - 4, head[1] - badge_r, head[0] - 48 - 4, head[1] + badge_r),
             BRAND, 2.4)
        c.paint(c.text_mask(head, "安装成功", 22, bold=True), WHITE)
        c.paint(c.text_mask((cx, top + 60), "马上开始轻快输入吧", 13), WHITE, 0.82)
        finish(c, name)
    else:
        # The spare version at its own proportions, on a transparent ground.
        cx = 325
        c.paint(c.ellipse_mask((cx - 44, 40, cx + 44, 128)), WHITE)
        tick(c, (cx - 44, 40, cx + 44, 128), BRAND, 8)
        c.paint(c.text_mask((cx, 172), "安装成功", 44, bold=True), WHITE)
        c.paint(c.text_mask((cx, 228), "Vantri输入法已准备就绪，马上开始轻快输入吧", 22), WHITE, 0.82)
        for x, y, r in ((200, 60, 10), (460, 92, 7), (236, 120, 5)):
            sparkle(c, x, y, r)
        save(c.result(), name)


def inst_on_picture(name, shown):
    if shown:
        c = canvas_for(name)
        cx, top = 180, 24
        c.paint(c.text_mask((cx, top + 28), "正在为您安装", 20, bold=True), WHITE)
        for i, a in enumerate((1.0, 0.7, 0.4)):
            x = cx + 66 + i * 8
            c.paint(c.ellipse_mask((x - 2, top + 32, x + 2, top + 36)), WHITE, a)
        c.paint(c.text_mask((cx, top + 58), "稍等片刻，好用的输入法马上就来", 12), WHITE, 0.78)
        finish(c, name)
    else:
        c = Canvas(650, 288)
        cx = 325
        # A small keyboard with keys lighting up, drawn in outline.
        kx0, ky0, kx1, ky1 = cx - 110, 30, cx + 110, 130
        frame = c.rrect_mask((kx0, ky0, kx1, ky1), 16)
        ImageDraw.Draw(frame).rounded_rectangle(c.box(kx0 + 4, ky0 + 4, kx1 - 4, ky1 - 4),
                                                radius=12 * SCALE, fill=0)
        c.paint(frame, WHITE, 0.95)
        for row in range(3):
            keys = (8, 7, 6)[row]
            for col in range(keys):
                x = cx - (keys * 24 - 6) / 2 + col * 24
                y = ky0 + 16 + row * 24
                lit = (row, col) in ((0, 2), (1, 5), (2, 1))
                c.paint(c.rrect_mask((x, y, x + 18, y + 18), 4), ACCENT if lit else WHITE,
                        1.0 if lit else 0.55)
        c.paint(c.text_mask((cx, 180), "正在为您安装", 40, bold=True), WHITE)
        c.paint(c.text_mask((cx, 232), "稍等片刻，好用的输入法马上就来", 22), WHITE, 0.8)
        save(c.result(), name)


def message_box():
    c = canvas_for("box_bk.png")
    shape = window_shape(c, 6)
    # The body border: the box often opens over a window of the same blue.
    c.paint(shape, LINE)
    inner = c.rrect_mask((1, 1, c.width - 1, c.height - 1), 5)
    c.paint(inner, WHITE)
    footer = c.mask()
    ImageDraw.Draw(footer).rectangle(c.box(0, 116, c.width, c.height), fill=255)
    c.paint(ImageChops.multiply(footer, inner), LIGHT)
    rule = c.mask()
    ImageDraw.Draw(rule).rectangle(c.box(1, 116, c.width - 1, 117), fill=255)
    c.paint(rule, (0xEA, 0xEE, 0xF3))
    title = c.mask()
    ImageDraw.Draw(title).rectangle(c.box(0, 0, c.width, 31), fill=255)
    c.paint(ImageChops.multiply(title, shape), c.gradient(BRAND_SKY, BRAND, 0, 31))
    c.clip_to(shape)
    finish(c, "box_bk.png")

    c = canvas_for("lb_box_tip.png")
    disc = c.ellipse_mask((1.5, 1.5, 33.5, 33.5))
    c.paint(c.ellipse_mask((0, 0, 35, 35)), BRAND, 0.14)
    c.paint(disc, c.gradient(BRAND_SKY, BRAND_DOWN, 1.5, 33.5))
    c.paint(c.rrect_mask((15.6, 8.5, 19.4, 21.5), 1.9), WHITE)
    c.paint(c.ellipse_mask((15.5, 23.5, 19.5, 27.5)), WHITE)
    finish(c, "lb_box_tip.png")

    pill_button("btn_box_norm.png", mix(BRAND, BRAND_SKY, 0.25), BRAND)
    pill_button("btn_box_hove.png", mix(BRAND_HOT, WHITE, 0.08), BRAND_HOT)
    pill_button("btn_box_down.png", BRAND_DOWN, mix(BRAND_DOWN, (0, 0, 0), 0.08), highlight=0)


def title_buttons():
    for state in ("norm", "hove", "down"):
        c = canvas_for("btn_close_%s.png" % state)
        if state != "norm":
            c.paint(c.ellipse_mask((1, 1, 22, 22)), CLOSE_HOT if state == "hove" else CLOSE_DOWN)
        glyph = c.line_mask([(7.6, 7.6), (15.4, 15.4)], 1.5)
        c.line_mask([(15.4, 7.6), (7.6, 15.4)], 1.5, glyph)
        c.paint(glyph, WHITE, 0.92 if state == "norm" else 1.0)
        finish(c, "btn_close_%s.png" % state)

        c = canvas_for("btn_min_%s.png" % state)
        if state != "norm":
            c.paint(c.ellipse_mask((1, 1, 22, 22)), WHITE, 0.2 if state == "hove" else 0.32)
        c.paint(c.line_mask([(7.3, 11.5), (15.7, 11.5)], 1.5), WHITE, 0.92 if state == "norm" else 1.0)
        finish(c, "btn_min_%s.png" % state)


def install_pictures():
    install_background("bk_inst_finish.png", with_track=False)
    install_background("bk_inst_on.png", with_track=True)
    inst_finish_picture("lb_inst_finish.png", opaque=True)
    inst_finish_picture("lb_inst_finish1.png", opaque=False)
    inst_on_picture("lb_inst_on.png", shown=True)
    inst_on_picture("lb_inst_on1.png", shown=False)

    # The one-click button sits on the blue: a deeper blue, lifted by a shadow.
    pill_button("btn_inst_now_norm.png", (0x1C, 0x55, 0xD4), (0x15, 0x44, 0xB8), shadow=0.5, inset=4,
                highlight=0.2, ring=0.45)
    pill_button("btn_inst_now_hove.png", (0x26, 0x63, 0xE2), (0x1B, 0x50, 0xC8), shadow=0.55, inset=4,
                highlight=0.24, ring=0.6)
    pill_button("btn_inst_now_down.png", (0x13, 0x42, 0xAE), (0x10, 0x39, 0x9A), shadow=0.3, inset=4,
                highlight=0, ring=0.35)

    pill_button("btn_inst_finish_norm.png", mix(BRAND, BRAND_SKY, 0.25), BRAND)
    pill_button("btn_inst_finish_hove.png", mix(BRAND_HOT, WHITE, 0.08), BRAND_HOT)
    pill_button("btn_inst_finish_down.png", BRAND_DOWN, mix(BRAND_DOWN, (0, 0, 0), 0.08), highlight=0)
    pill_button("btn_uninst.png", WHITE, (0xF3, 0xF5, 0xF8), outline=(0xC6, 0xCF, 0xDB), highlight=0)

    for state in ("norm", "hove"):
        name = "comb_%s.png" % state
        c = canvas_for(name)
        border = (0xC8, 0xD1, 0xDD) if state == "norm" else BRAND
        c.paint(c.rrect_mask((0.5, 0.5, 365.5, 33.5), 4), border)
        c.paint(c.rrect_mask((1.5, 1.5, 364.5, 32.5), 3), WHITE)
        c.paint(c.rrect_mask((337.5, 7, 338.5, 27), 0.5), (0xE1, 0xE6, 0xED))
        # A folder: the combo opens the folder browser.
        folder = BRAND if state == "hove" else (0x7D, 0x8A, 0x9C)
        fx, fy = 344, 11
        tab = c.rrect_mask((fx, fy, fx + 7, fy + 4), 1.2)
        c.paint(tab, folder)
        c.paint(c.rrect_mask((fx, fy + 2, fx + 15, fy + 13), 1.6), folder)
        c.paint(c.rrect_mask((fx + 1.2, fy + 4.6, fx + 13.8, fy + 11.8), 1), WHITE, 0.35)
        finish(c, name)

    for name, up in (("btnCustomDown.png", False), ("btnCustomUp.png", True)):
        c = canvas_for(name)
        pts = [(1.6, 1.8), (5.5, 5.2), (9.4, 1.8)]
        if up:
            pts = [(x, 7 - y) for x, y in pts]
        c.paint(c.line_mask(pts, 1.5, joint="curve"), WHITE)
        finish(c, name)

    check_boxes()

    c = canvas_for("prg_full.png")
    bar = c.rrect_mask((0, 0.5, 443, 8.5), 4)
    c.paint(bar, c.gradient((0x4F, 0xC3, 0xFF), BRAND, 0, 443, horizontal=True))
    finish(c, "prg_full.png")


def uninstall_pictures():
    c = canvas_for("bk_uninst.png")
    circles = ((460, -40, 140, 0.07), (-30, 230, 80, 0.05))
    shape = brand_ground(c, UNINSTALL_SPLIT, circles=circles)
    logo(c, 22, 17, 16, shadow=False)
    c.paint(c.text_mask((36, 17), "Vantri输入法 卸载", 12, anchor="lm"), WHITE, 0.95)
    # Nothing else on the blue: the uninstalling and finished pages show this ground without
    # the reasons and the feedback box, so anything drawn for those would stand there empty.
    c.clip_to(shape)
    finish(c, "bk_uninst.png")

    # lb_cry lies at window 41,7 to 406,271 and lb_finish at 129,38 to 445,263; both centre their
    # figure on the window's middle (x 249) and keep clear of the title at the top left.
    c = canvas_for("lb_cry.png")
    cx = 249 - 41
    bubble(c, (cx - 130, 50, cx + 130, 88), "舍不得你走……我们会继续努力的！", 14, cx - 20)
    mascot(c, cx, 170, 104, "sad")
    finish(c, "lb_cry.png")

    c = canvas_for("lb_finish.png")
    cx = 249 - 129
    bubble(c, (cx - 115, 14, cx + 115, 52), "卸载完成，期待与你再次相见！", 14, cx - 20)
    mascot(c, cx, 140, 104, "happy")
    for x, y, r in ((cx + 70, 92, 6), (cx - 74, 116, 4.5), (cx + 78, 168, 3.5)):
        sparkle(c, x, y, r)
    finish(c, "lb_finish.png")

    c = canvas_for("lb_sad.png")
    mascot(c, 36, 34, 58, "sad")
    finish(c, "lb_sad.png")


def update_pictures():
    c = canvas_for("chooseWnd.png")
    circles = ((620, -40, 190, 0.07), (-50, 260, 150, 0.05), (700, 260, 90, 0.05))
    shape = brand_ground(c, UPDATE_SPLIT, circles=circles)
    logo(c, 337, 100, 84)
    # An arrow badge on the mark: this window offers a newer version.
    badge = c.ellipse_mask((362, 44, 392, 74))
    c.paint(badge, (0x2F, 0xC9, 0x8B))
    arrow = c.line_mask([(377, 66), (377, 52)], 2.6)
    c.line_mask([(371, 57), (377, 51), (383, 57)], 2.6, arrow, joint="curve")
    c.paint(arrow, WHITE)
    chips = ("词库更新", "联想更准", "速度更快")
    for i, text in enumerate(chips):
        x = 337 + (i - 1) * 120
        chip = c.rrect_mask((x - 50, 252, x + 50, 278), 13)
        c.paint(chip, WHITE, 0.16)
        c.paint(c.text_mask((x, 265), text, 12), WHITE)
    c.clip_to(shape)
    finish(c, "chooseWnd.png")

    pill_button("chooseWndNorm.png", mix(BRAND, BRAND_SKY, 0.25), BRAND)
    pill_button("chooseWndHove.png", mix(BRAND_HOT, WHITE, 0.08), BRAND_HOT)
    pill_button("chooseWndDown.png", BRAND_DOWN, mix(BRAND_DOWN, (0, 0, 0), 0.08), highlight=0)

    # Wider cells than the 15 x 15 boxes; the box keeps to the left, the rest stays clear.
    for name, ticked, hot in (("ck_no_norm.png", False, False), ("ck_no_hove.png", False, True),
                              ("ck_push_norm.png", True, False), ("ck_push_hove.png", True, True)):
        c = canvas_for(name)
        outer = (0.5, 0.5, 14.5, 14.5)
        if ticked:
            c.paint(c.rrect_mask(outer, 3.2), BRAND_HOT if hot else BRAND)
            tick(c, outer, WHITE, 1.7)
        else:
            c.paint(c.rrect_mask(outer, 3.2), BRAND if hot else (0xB4, 0xBF, 0xCE))
            c.paint(c.rrect_mask((1.7, 1.7, 13.3, 13.3), 2.2), (0xF0, 0xF6, 0xFF) if hot else WHITE)
        finish(c, name)

    c = canvas_for("updateOk.png")
    c.paint(c.ellipse_mask((1, 1, 17, 17)), (0x2F, 0xC9, 0x8B))
    tick(c, (1, 1, 17, 17), WHITE, 1.8)
    c.paint(c.text_mask((24, 9.5), "已升级到最新版本", 13, anchor="lm"), INK)
    finish(c, "updateOk.png")


def logo_pictures():
    c = canvas_for("lb_start_logo.png")
    logo(c, 112, 66, 112, style="brand", shadow=False)
    c.paint(c.text_mask((112, 160), "Vantri输入法", 24, bold=True), BRAND)
    finish(c, "lb_start_logo.png")

    # Every icon size is drawn by itself so the small ones stay sharp.
    frames = []
    for size in ICON_SIZES:
        c = Canvas(size, size)
        logo(c, size / 2, size / 2, size * 0.94, style="brand", shadow=False)
        frames.append(c.result())
    frames[-1].save(os.path.join(SKIN, ICON), sizes=[(s, s) for s in ICON_SIZES],
                    append_images=frames[:-1])


def draw_all():
    message_box()
    title_buttons()
    install_pictures()
    uninstall_pictures()
    update_pictures()
    logo_pictures()
    draw_double_size()


def draw_double_size():
    """The DOUBLE_SIZE copies: the same drawing functions at twice the density (save keeps only
    the chosen pictures), so the copy is the picture's own shapes, not a stretch of it."""
    global DENSITY, SCALE
    DENSITY, SCALE = 2, SUPERSAMPLE * 2
    try:
        message_box()
        title_buttons()
        check_boxes()
    finally:
        DENSITY, SCALE = 1, SUPERSAMPLE


# ---------------------------------------------------------------------------------------------
# 5. Check

IMAGE_ATTRIBUTES = ("bkimage", "normalimage", "hotimage", "pushedimage", "selectedimage",
                    "foreimage")


def parse_image_string(text):
    pairs = dict(re.findall(r"(\w+)='([^']*)'", text))
    if not pairs:
        return {"file": text}
    return pairs


def load_layout(name):
    with open(os.path.join(SKIN, name), "rb") as f:
        data = f.read()
    return ElementTree.fromstring(data.decode("utf-8-sig").encode("utf-8"))


def layout_references():
    """(layout, control name, attribute, parsed image string, control width, height)."""
    found = []
    for layout in LAYOUTS:
        root = load_layout(layout)
        for element in root.iter():
            for attribute in IMAGE_ATTRIBUTES:
                if attribute in element.attrib:
                    found.append((layout, element.get("name", "(" + element.tag + ")"), attribute,
                                  parse_image_string(element.get(attribute)),
                                  int(element.get("width", "-1")), int(element.get("height", "-1"))))
    return found


def check():
    problems, notes = [], []
    referenced = set()
    for layout, control, attribute, image, width, height in layout_references():
        name = image.get("file", "")
        referenced.add(name)
        if name in ABSENT_BY_DESIGN:
            notes.append("%s: %s %s names %s, absent by design" % (layout, control, attribute, name))
            continue
        path = os.path.join(SKIN, name)
        if not os.path.exists(path):
            problems.append("%s: %s %s names %s, which is missing" % (layout, control, attribute, name))
            continue
        picture = Image.open(path)
        if "dest" in image and "source" not in image:
            l, t, r, b = (int(v) for v in image["dest"].split(","))
            if picture.size != (r - l, b - t):
                problems.append("%s: %s %s dest %dx%d but %s is %dx%d" % (
                    layout, control, attribute, r - l, b - t, name, *picture.size))
        elif "dest" not in image and attribute != "foreimage" and width > 0 and height > 0:
            if name in PICTURES and PICTURES[name][2:] != (width, height):
                problems.append("%s: %s is %dx%d but %s is drawn for %dx%d" % (
                    layout, control, width, height, name, *PICTURES[name][2:]))
            if picture.size != (width, height):
                notes.append("%s: %s stretches %s (%dx%d) to %dx%d" % (
                    layout, control, name, *picture.size, width, height))
    for name in SET_BY_CODE:
        referenced.add(name)
    for name, (w, h, _, _) in sorted(PICTURES.items()):
        path = os.path.join(SKIN, name)
        if not os.path.exists(path):
            problems.append("%s is missing" % name)
            continue
        picture = Image.open(path)
        if picture.size != (w, h) or picture.mode != "RGBA":
            problems.append("%s is %s %dx%d, expected RGBA %dx%d" % (name, picture.mode, *picture.size, w, h))
        if name in BACKGROUNDS:
            corners = [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]
            if any(picture.getpixel(p)[3] != 0 for p in corners):
                problems.append("%s has a corner that is not fully transparent" % name)
        if name not in referenced:
            notes.append("%s is packed but no layout or window code names it" % name)
    for name in referenced - set(PICTURES) - set(ABSENT_BY_DESIGN):
        problems.append("%s is referenced but not in the picture table" % name)
    doubles = {double_name(name): name for name in DOUBLE_SIZE}
    for double, name in sorted(doubles.items()):
        path = os.path.join(SKIN, double)
        if not os.path.exists(path):
            problems.append("%s is missing" % double)
            continue
        picture = Image.open(path)
        w, h = PICTURES[name][:2]
        # The kit ignores a copy of any other size.
        if picture.size != (2 * w, 2 * h) or picture.mode != "RGBA":
            problems.append("%s is %s %dx%d, expected RGBA %dx%d" % (double, picture.mode, *picture.size,
                                                                   2 * w, 2 * h))
    if not os.path.exists(os.path.join(SKIN, ICON)):
        problems.append("%s is missing" % ICON)
    pngs = sorted(n for n in os.listdir(SKIN) if n.lower().endswith(".png"))
    extra = set(pngs) - set(PICTURES) - set(doubles)
    if extra:
        problems.append("pictures not in the table: " + ", ".join(sorted(extra)))
    for n in notes:
        print("note: " + n)
    for p in problems:
        print("PROBLEM: " + p)
    print("%d pictures (%d PNG + 1 ICO), %d problems" % (len(pngs) + 1, len(pngs), len(problems)))
    return 1 if problems else 0


# ---------------------------------------------------------------------------------------------
# 6. Preview

def preview_layout(layout, overrides, states=None):
    """Composes a layout roughly as the window kit would: floating controls only (the module's
    layouts use nothing else that draws), background, state picture, text."""
    root = load_layout(layout)
    w, h = (int(v) for v in root.get("size").split(","))
    fonts = [int(f.get("size", "12")) for f in root.findall("Font")]
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    states = states or {}

    def picture(text, rect, control_size):
        image = parse_image_string(text)
        path = os.path.join(SKIN, image.get("file", ""))
        if not os.path.exists(path):
            return
        pic = Image.open(path).convert("RGBA")
        if "source" in image:
            l, t, r, b = (int(v) for v in image["source"].split(","))
            pic = pic.crop((l, t, min(r, pic.width), min(b, pic.height)))
        x, y = rect[0], rect[1]
        if "dest" in image:
            l, t, r, b = (int(v) for v in image["dest"].split(","))
            r, b = min(r, control_size[0]), min(b, control_size[1])
            size, x, y = (r - l, b - t), x + l, y + t
        else:
            size = control_size
        if size[0] <= 0 or size[1] <= 0:
            return
        out.alpha_composite(pic.resize(size, Image.LANCZOS), (x, y))

    def walk(element, ox, oy):
        attrs = dict(element.attrib)
        attrs.update(overrides.get(attrs.get("name", ""), {}))
        if attrs.get("visible", "true") != "true":
            return
        x, y = ox, oy
        if attrs.get("float") == "true":
            px, py = (int(v) for v in attrs["pos"].split(",")[:2])
            x, y = ox + px, oy + py
        cw, ch = int(attrs.get("width", w)), int(attrs.get("height", h))
        if element.tag == "Progress":
            value = max(0, min(100, int(attrs.get("value", "0"))))
            fill = value * cw // 100
            if fill:
                wide = value * 443 // 100
                image = "file='prg_full.png' source='0,0,%d,9'" % wide
                picture(image, (x, y), (fill, ch))
        if "bkcolor" in attrs:
            colour = attrs["bkcolor"].lstrip("#")[-6:]
            ImageDraw.Draw(out).rectangle((x, y, x + cw - 1, y + ch - 1), fill="#" + colour)
        if "bkimage" in attrs:
            picture(attrs["bkimage"], (x, y), (cw, ch))
        state = states.get(attrs.get("name", ""), "normal")
        if element.tag == "Option" and attrs.get("selected") == "true" and "selectedimage" in attrs:
            picture(attrs["selectedimage"], (x, y), (cw, ch))
        elif element.tag != "Combo" or state != "normal":
            key = {"normal": "normalimage", "hot": "hotimage", "pushed": "pushedimage"}[state]
            if key in attrs or "normalimage" in attrs:
                picture(attrs.get(key, attrs.get("normalimage")), (x, y), (cw, ch))
        else:
            if "normalimage" in attrs:
                picture(attrs["normalimage"], (x, y), (cw, ch))
        text = re.sub(r"<[^>]+>", "", attrs.get("text", ""))
        if text and element.tag != "Combo":
            size = fonts[int(attrs["font"])] if "font" in attrs and fonts else 12
            colour = attrs.get("textcolor", "#FF000000").lstrip("#")[-6:]
            pad = [int(v) for v in attrs.get("textpadding", "0,0,0,0").split(",")]
            align = attrs.get("align", "left vcenter" if element.tag == "Label" else "center vcenter")
            if element.tag == "RichEdit":
                align = "left top"
            layer = Canvas(cw, ch)
            tw = Canvas.text_width(text, size)
            left, right = pad[0], cw - pad[2]
            if "right" in align:
                tx, anchor_h = right, "r"
            elif "center" in align.replace("vcenter", ""):
                tx, anchor_h = (left + right) / 2, "m"
            else:
                tx, anchor_h = left, "l"
            if element.tag == "RichEdit":
                ty, anchor_v = pad[1] + 4, "t"
                tx += 4
            else:
                ty, anchor_v = ch / 2, "m"
            layer.paint(layer.text_mask((tx, ty), text, size, anchor=anchor_h + anchor_v),
                        tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)))
            out.alpha_composite(layer.result(), (x, y))
            if "<u>" in attrs.get("text", ""):
                ImageDraw.Draw(out).line((x + (cw - tw) / 2, y + ch - 1, x + (cw + tw) / 2, y + ch - 1),
                                         fill="#" + colour)
        for child in element:
            if child.tag != "Font":
                walk(child, x, y)

    for child in root:
        if child.tag != "Font":
            walk(child, 0, 0)
    return out


def preview(directory):
    os.makedirs(directory, exist_ok=True)
    inst_custom = {"lbInstPath": {"visible": "true"}, "comSelectPath": {"visible": "true"},
                   "edtSetInstallPath": {"visible": "true", "bkcolor": "#FFFFFFFF",
                                         "text": "C:\\Program Files (x86)\\vantrime"},
                   "lbInstallNote": {"visible": "true"}, "btnLicense": {"visible": "true"},
                   "ckSetDefaultInput": {"visible": "false"}, "btnInstallNow": {"text": "立即安装"},
                   "btnCustomShow": {"text": "收起"}, "btnCustom": {"bkimage": "btnCustomUp.png"}}
    finished = {"lbBk": {"visible": "false"}, "lbImage": {"visible": "false"},
                "btnInstallNow": {"visible": "false"}, "ckSetDefaultInput": {"visible": "false"},
                "lbFinishBk": {"visible": "true"}, "btnInstallFinish": {"visible": "true"},
                "btnCustom": {"visible": "false"}, "btnCustomShow": {"visible": "false"}}
    installing = {"pageStart": {"visible": "false"},
                  "pageInstallOn": {"visible": "true", "float": "true", "pos": "0,0,0,0", "width": "520"},
                  "lbProgInstallStep": {"text": "45%"}, "prgInstall": {"value": "45"}}
    reasons = ("WordDisappear", "Conflict", "Slow", "NotFriendly", "WordWrong", "otherReason")
    page = lambda n: dict(
        {r: {"visible": "false"} for r in reasons},
        lbImageText={"visible": "false"}, reasonEdit={"visible": "false"},
        ckDeletePersonalConfig={"visible": "false"}, btnUninstall={"visible": "false"},
        btnUseContinue={"visible": "false"},
        lbImage={"pos": "41,7,0,0", "width": "365", "height": "264", "bkimage": "lb_cry.png"} if n == 1 else
        {"pos": "129,38,0,0", "width": "316", "height": "225", "bkimage": "lb_finish.png"},
        lbInstallOn={"visible": "true" if n == 1 else "false"},
        prgInstall={"visible": "true" if n == 1 else "false", "value": "27"},
        btnUnnstallFinish={"visible": "true" if n == 2 else "false"})
    box = {"lbTipInfo": {"text": "您确认要退出Vantri输入法安装程序？", "pos": "84,70,0,0", "width": "250"},
           "lbTipLogo": {"pos": "49,60,0,0"}, "btnOnlyOk": {"visible": "false"}}
    start_cb = {btn: {"bkimage": "btnCustomDown.png"} for btn in ("btnCustom",)}
    shots = [
        ("install-start", "InputSettingInst.xml", start_cb, {"btnInstallNow": "hot"}),
        ("install-custom", "InputSettingInst.xml", inst_custom, {"comSelectPath": "hot"}),
        ("install-progress", "InputSettingInst.xml", installing, {}),
        ("install-finished", "InputSettingInst.xml", finished, {}),
        ("box-two-buttons", "ComboxInputSettingInst.xml", box, {"btnOk": "hot"}),
        ("uninstall-reasons", "InputSettingUninst.xml", {"Slow": {"selected": "true"}}, {"btnUninstall": "hot"}),
        ("uninstall-running", "InputSettingUninst.xml", page(1), {}),
        ("uninstall-finished", "InputSettingUninst.xml", page(2), {}),
        ("update", "InputUpdate.xml", {}, {}),
    ]
    images = []
    for name, layout, overrides, states in shots:
        image = preview_layout(layout, overrides, states)
        image.save(os.path.join(directory, name + ".png"))
        images.append((name, image))
    # One sheet of all windows on a neutral desktop grey, and one of all the small pictures.
    sheet = Image.new("RGBA", (1140, 2200), (0x8E, 0x96, 0xA3, 255))
    x, y, row = 10, 10, 0
    for name, image in images:
        if x + image.width > sheet.width:
            x, y, row = 10, y + row + 10, 0
        sheet.alpha_composite(image, (x, y))
        x, row = x + image.width + 10, max(row, image.height)
    sheet.crop((0, 0, sheet.width, y + row + 10)).save(os.path.join(directory, "windows.png"))
    parts = Image.new("RGBA", (1000, 1400), (0xFF, 0xFF, 0xFF, 255))
    checker = ImageDraw.Draw(parts)
    x, y, row = 10, 10, 0
    for name in sorted(PICTURES):
        pic = Image.open(os.path.join(SKIN, name))
        if pic.width > 400:
            continue
        zoom = 3 if pic.width <= 40 else 1
        pic = pic.resize((pic.width * zoom, pic.height * zoom), Image.NEAREST)
        if x + pic.width > parts.width - 10:
            x, y, row = 10, y + row + 24, 0
        checker.rectangle((x - 2, y - 2, x + pic.width + 1, y + pic.height + 1), fill=(0x9A, 0xA4, 0xB3))
        parts.alpha_composite(pic, (x, y))
        checker.text((x, y + pic.height + 3), name[:28], fill=(0, 0, 0))
        x, row = x + max(pic.width, 100) + 14, max(row, pic.height)
    parts.crop((0, 0, parts.width, y + row + 30)).save(os.path.join(directory, "parts.png"))
    print("previews in " + directory)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        sys.exit(check())
    if len(sys.argv) > 2 and sys.argv[1] == "--preview":
        preview(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) > 1:
        print(__doc__)
        sys.exit(2)
    draw_all()
    sys.exit(check())
