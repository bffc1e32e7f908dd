// The main window's controls with their places, colours, fonts and texts as laid out.
#include <string>

#include "app/form.h"
#include "content/embedded.h"
#include "platform/image_io.h"

namespace v6 {
namespace {

constexpr Colour kLime = 0x0000FF00;
constexpr Colour kWhite = 0x00FFFFFF;
// Used both as the fill of the frames and as the background of the labels laid on them, so those
// labels' rectangles blend into the frame. Change the two together.
constexpr Colour kFrameBrush = 0x00142910;
constexpr Colour kFramePen = 0x0000A800;
constexpr Colour kButtonBack = 0x00001300;
// Shared in the same way by the encyclopedia panels and the creature texts on them.
constexpr Colour kHelpBack = 0x00002000;

// The face is proportional unless the caller asks otherwise; below, only moji_l and cat_l ask for
// the fixed one.
Font MakeFont(int height, Colour colour, bool bold, bool italic,
              FontFace face = FontFace::Proportional) {
  Font f;
  f.height = height;
  f.colour = colour;
  f.bold = bold;
  f.italic = italic;
  f.face = face;
  return f;
}

// The returned reference is often kept as a raw pointer in c, so the control has to stay at the
// same address for as long as the form uses it.
Label& AddLabel(ControlTree& t, Control& parent, const char* name, int l, int tp, int w, int h,
                Font font, Colour back, const std::string& text) {
  Label& lb = t.Add<Label>(parent, name);
  lb.SetBounds(l, tp, w, h);
  lb.font = font;
  lb.colour = back;
  lb.text = text;
  return lb;
}

// The START-style buttons: lime bold italic 16 pixels on dark green, centred.
Label& AddButton(ControlTree& t, Control& parent, const char* name, int l, int tp, int w, int h,
                 const std::string& text) {
  Label& lb =
      AddLabel(t, parent, name, l, tp, w, h, MakeFont(16, kLime, true, true), kButtonBack, text);
  lb.align = Align::Centre;
  lb.centre_vertically = true;
  return lb;
}

// Sets name and bounds only. The picture comes separately: from LoadLayoutPicture, from a source
// surface of the world, or from later drawing on the canvas.
ImageControl& AddImage(ControlTree& t, Control& parent, const std::string& name, int l, int tp,
                       int w, int h) {
  ImageControl& im = t.Add<ImageControl>(parent, name);
  im.SetBounds(l, tp, w, h);
  return im;
}

// Fills an image control with a picture stored with the layout.
void LoadLayoutPicture(ImageControl& im, const char* picture) {
  // A picture that is absent or cannot be decoded leaves the canvas as it was, so the layout still
  // completes with that control blank. For Image6 the width then stays 0, and the next
  // ShowCatBackground(true) tries again.
  const auto bytes = content::LayoutPicture(picture);
  if (bytes.empty()) return;
  ImageResult r = DecodeBmp(bytes);
  if (!r.ok) return;
  // The size is read from the decoded bitmap, so this has to come before the bitmap is moved away.
  im.canvas.SetSize(r.bitmap.Width(), r.bitmap.Height());
  im.canvas.bitmap() = std::move(r.bitmap);
}

Shape& AddFrame(ControlTree& t, Control& parent, const char* name, int l, int tp, int w, int h) {
  Shape& s = t.Add<Shape>(parent, name);
  s.SetBounds(l, tp, w, h);
  s.brush = kFrameBrush;
  s.pen = kFramePen;
  s.pen_width = 3;
  return s;
}

// The gauges share left edge, width and height, and differ in top and colour. Each sits 3 pixels
// under its label: lv_l2 ends at 204 + 25 = 229 and its gauge starts at 232.
Gauge& AddGauge(ControlTree& t, Control& parent, const char* name, int tp, Colour fore) {
  Gauge& g = t.Add<Gauge>(parent, name);
  g.SetBounds(460, tp, 149, 9);
  g.fore = fore;
  g.back = 0x00001A00;
  return g;
}

Panel& AddPanel(ControlTree& t, Control& parent, const char* name, int l, int tp, int w, int h,
                Colour back, bool visible) {
  Panel& p = t.Add<Panel>(parent, name);
  p.SetBounds(l, tp, w, h);
  p.colour = back;
  p.visible = visible;
  return p;
}

}  // namespace

// An empty canvas serves as the mark for "not loaded". Showing twice in a row decodes once; hiding
// puts an empty bitmap back, so the next show decodes again. BuildLayout must have run first, as
// it sets c.Image6.
void Form1::ShowCatBackground(bool shown) {
  ImageControl& im = *c.Image6;
  if (!shown) {
    im.canvas.bitmap() = Bitmap{};  // its memory given back, and counted as a change
  } else if (im.canvas.Width() == 0) {
    LoadLayoutPicture(im, "cat_background");
  }
}

// Creates the controls and fills the pointers in c that the key handling and the other form code
// go through, so it has to run before any of them. A panel must be added before its children,
// which take it as their parent. Controls not kept in c, such as Shape2 and Label9, are fixed
// decoration.
void Form1::BuildLayout() {
  ControlTree& t = controls;
  Control& form = t.root();
  form.colour = 0;

  // The play field and its hidden drawing surfaces.
  c.cg2 = &AddImage(t, form, "cg2", -1, 0, 450, 600);
  // Only the address of the world's surface is stored, here and for the three below, so the world
  // must stay in place while these controls are in use.
  c.cg2->source = &world.cg2;
  c.cg = &AddImage(t, form, "cg", 0, 0, 450, 600);
  c.cg->source = &world.cg;
  c.bak = &AddImage(t, form, "bak", 0, 0, 300, 400);
  c.bak->source = &world.bak;
  c.bak2 = &AddImage(t, form, "bak2", 0, 0, 300, 400);
  c.bak2->source = &world.bak2;
  // cg2 is left out on purpose: it is the one of the four surfaces that is not hidden here.
  for (ImageControl* im : {c.cg, c.bak, c.bak2}) im->visible = false;
  for (int i = 0; i < 4; ++i) {
    // Names count from 1 and the array from 0: title_bak[0] is "title_bak1".
    c.title_bak[i] = &AddImage(t, form, "title_bak" + std::to_string(i + 1), 0, 0, 105, 105);
    c.title_bak[i]->visible = false;
  }

  // The message frame below the field.
  AddFrame(t, form, "Shape2", 0, 601, 449, 45);
  c.moji_l = &AddLabel(t, form, "moji_l", 4, 605, 293, 37,
                       MakeFont(12, kWhite, true, false, FontFace::Fixed), 0, "");
  // Opaque, it would fill 293 by 37 pixels of the frame with colour 0, across part of Label9 as
  // well.
  c.moji_l->transparent = true;
  c.moji_l->word_wrap = true;
  AddLabel(t, form, "Label9", 84, 616, 277, 17, MakeFont(12, kLime, true, false), kFrameBrush,
           "**==-**=:-::-/-::;:()+*)(*-:]:]0::0]:-:0-]::--:--:/");

  // The status column.
  AddFrame(t, form, "Shape6", 452, 4, 165, 289);
  AddFrame(t, form, "Shape1", 452, 296, 165, 349);
  const Font status_font = MakeFont(12, kWhite, true, false);
  c.state_l = &AddLabel(t, form, "state_l", 460, 16, 149, 185, status_font, kFrameBrush, "state_l");
  c.lv_l2 = &AddLabel(t, form, "lv_l2", 460, 204, 153, 25, status_font, kFrameBrush, "state_l");
  c.lv_l = &AddGauge(t, form, "lv_l", 232, 0x0000C600);
  c.combo_l2 =
      &AddLabel(t, form, "combo_l2", 460, 244, 149, 25, status_font, kFrameBrush, "state_l");
  c.combo_l = &AddGauge(t, form, "combo_l", 272, 0x0000C600);
  c.lv_bonus_l =
      &AddLabel(t, form, "lv_bonus_l", 460, 312, 149, 25, status_font, kFrameBrush, "state_l");
  c.lv_bonus_l2 = &AddGauge(t, form, "lv_bonus_l2", 340, 0x0093FF00);
  // Long figures (many bombs, a high score of eight digits and more) are drawn smaller so
  // that they show whole in the column.
  for (Label* l : {c.state_l, c.lv_l2, c.combo_l2, c.lv_bonus_l}) l->shrink_to_fit = true;
  const Font deco = MakeFont(12, kLime, true, false);
  AddLabel(t, form, "Label6", 464, 376, 145, 17, deco, kFrameBrush, "/:/:-/:-:/-:/-::/-/::/:-/");
  AddLabel(t, form, "Label8", 464, 396, 145, 17, deco, kFrameBrush, "**==-**=:-::-/-:/-/;;;;;;;:0");
  AddLabel(t, form, "Label7", 464, 416, 145, 17, deco, kFrameBrush,
           "-----;;:;-.:;:.-;:;-:.-/-:/---");

  // The title screen, covering the whole window.
  Panel& title = AddPanel(t, form, "start_box", 0, 0, 625, 649, 0, true);
  // The panels added below are all children of this one, and it alone starts visible.
  c.start_box = &title;
  c.title_Cg2 = &AddImage(t, title, "title_Cg2", 192, 224, 225, 298);
  // Starts left of the window: from -156, a width of 625 ends at 469, just short of title_cg at
  // 472.
  c.Label16 = &AddLabel(t, title, "Label16", -156, 572, 625, 73, MakeFont(12, kLime, false, false),
                        0x00001A00, "");
  c.title_cg = &AddImage(t, title, "title_cg", 472, 192, 154, 456);
  // The canvas gets exactly the size of the bounds, without a picture being loaded here.
  c.title_cg->canvas.SetSize(154, 456);
  c.Label1 = &AddLabel(t, title, "Label1", 260, 12, 60, 14, MakeFont(12, kLime, false, false), 0,
                       "Valkana");
  c.Label2 = &AddLabel(t, title, "Label2", 200, 24, 217, 20, MakeFont(20, kLime, true, true), 0,
                       "ヴァルカナⅥ uped");
  // Its top is at 24 while Label1 reaches down to 26, so an opaque background could cut into that
  // line.
  c.Label2->transparent = true;
  c.Label3 = &AddButton(t, title, "Label3", 4, 456, 138, 33, "START");
  c.Label4 = &AddButton(t, title, "Label4", 4, 492, 138, 33, "MESSAGE");
  c.Label4->word_wrap = true;
  c.score_l =
      &AddLabel(t, title, "score_l", 8, 532, 377, 37, MakeFont(15, kLime, false, true), 0, "");
  c.score_l->transparent = true;
  c.score_l->word_wrap = true;
  c.score_l->centre_vertically = true;
  c.mes_l = &AddLabel(t, title, "mes_l", 4, 576, 349, 65, MakeFont(15, kLime, false, true),
                      0x00002400, "");
  c.mes_l->word_wrap = true;
  c.mes_l->centre_vertically = true;
  c.Image4 = &AddImage(t, title, "Image4", 44, 48, 531, 161);
  LoadLayoutPicture(*c.Image4, "logo");

  // Encyclopedia page 1: six creatures and the record reset.
  const Font entry_font = MakeFont(13, kLime, true, true);
  c.help_box = &AddPanel(t, title, "help_box", 10, 10, 597, 629, kHelpBack, false);
  // The first three controls have irregular names, while the pictures are numbered evenly: entry 1
  // is control "Image1" with picture "creature1". ex_cg and ex_l are indexed from 1, hence the i -
  // 1 here.
  const char* first_images[] = {"Image1", "Image2", "Image3", "ex_cg4", "ex_cg5", "ex_cg6"};
  for (int i = 1; i <= 6; ++i) {
    const int y = 8 + 64 * (i - 1);
    c.ex_cg[i] = &AddImage(t, *c.help_box, first_images[i - 1], 8, y, 60, 60);
    // Fits the picture to the 60 by 60 square whatever size it was stored in.
    c.ex_cg[i]->stretch = true;
    LoadLayoutPicture(*c.ex_cg[i], ("creature" + std::to_string(i)).c_str());
  }
  // A loop of its own, so that the panel gets its six pictures first and then its six texts;
  // merging the loops would change the order of the children.
  for (int i = 1; i <= 6; ++i) {
    const int y = 8 + 64 * (i - 1);
    c.ex_l[i] = &AddLabel(t, *c.help_box, ("ex_l" + std::to_string(i)).c_str(), 72, y, 361, 57,
                          entry_font, kHelpBack, "");
    c.ex_l[i]->word_wrap = true;
  }
  c.Label10 = &AddButton(t, *c.help_box, "Label10", 4, 596, 193, 29, "記録初期化");
  c.Label13 = &AddButton(t, *c.help_box, "Label13", 200, 596, 189, 29, "ＮＥＸＴ");
  c.Label12 = &AddButton(t, *c.help_box, "Label12", 392, 596, 201, 29, "BACK");

  // The cat panel.
  c.start_box2 = &AddPanel(t, title, "start_box2", 0, 0, 621, 649, 0, false);
  Panel& cats = *c.start_box2;
  // Its background picture is decoded as the panel opens and let go as the run starts
  // (ShowCatBackground): 1.3 MB that the title and the run never show.
  c.Image6 = &AddImage(t, cats, "Image6", 28, 32, 563, 591);
  // Top row 8, 7, 6; middle row 0, 1, 2; bottom row 3, 4, 5.
  struct CatPlace {
    // The index is the cat's number: it picks the control name, the picture and the slot in c.cat,
    // and FormKeyDown steps through it. The cursor therefore follows numbers, not places: Right
    // from 5, at the bottom right, leads to 6, at the top right, and on leftwards to 7 and 8 when
    // those are visible.
    int index, left, top;
  };
  constexpr CatPlace kCatPlaces[] = {{8, 148, 120}, {7, 280, 120}, {6, 412, 120},
                                     {0, 148, 196}, {1, 280, 196}, {2, 412, 196},
                                     {3, 148, 272}, {4, 280, 272}, {5, 412, 272}};
  for (const CatPlace& p : kCatPlaces) {
    ImageControl& im = AddImage(t, cats, "cat" + std::to_string(p.index), p.left, p.top, 64, 64);
    im.stretch = true;
    LoadLayoutPicture(im, ("cat" + std::to_string(p.index)).c_str());
    c.cat[p.index] = &im;
  }
  // A hidden cat cannot be chosen with the cursor: FormKeyDown sends it back to 0 when it lands on
  // one. While 7 is hidden, Right from 6 gives 7 and then 0.
  c.cat[7]->visible = false;
  c.cat[8]->visible = false;
  c.cat_l = &AddLabel(t, cats, "cat_l", 120, 364, 385, 157,
                      MakeFont(13, kLime, false, true, FontFace::Fixed), 0x00004600,
                      "SELECT YOUR CAT !!!!!!!!! ―――――→");
  c.cat_l->centre_vertically = true;
  // The marker is centred over the left column: 168 + 12 = 180, the same as 148 + 32 for a cat 64
  // pixels wide. It overlaps the picture there, so it is transparent.
  c.sel_cat_l = &AddLabel(t, cats, "sel_cat_l", 168, 112, 24, 24,
                          MakeFont(21, 0x0000FFFF, true, false), 0, "▼");
  c.sel_cat_l->transparent = true;
  c.Image5 = &AddImage(t, cats, "Image5", 0, 4, 595, 38);
  LoadLayoutPicture(*c.Image5, "cat_heading");

  // Encyclopedia page 2: four more creatures and the three patterns.
  c.help_box2 = &AddPanel(t, title, "help_box2", 12, 8, 597, 629, kHelpBack, false);
  // Entries go on from page 1 with the same indexes, but the rows start again at the top: entry 7
  // is at 8, and entry 10 at 8 + 64 * 3 = 200, ending at 260, above the first pattern button at
  // 272.
  for (int i = 7; i <= 10; ++i) {
    const int y = 8 + 64 * (i - 7);
    c.ex_cg[i] = &AddImage(t, *c.help_box2, "ex_cg" + std::to_string(i), 8, y, 60, 60);
    c.ex_cg[i]->stretch = true;
    LoadLayoutPicture(*c.ex_cg[i], ("creature" + std::to_string(i)).c_str());
  }
  for (int i = 7; i <= 10; ++i) {
    const int y = 8 + 64 * (i - 7);
    c.ex_l[i] = &AddLabel(t, *c.help_box2, ("ex_l" + std::to_string(i)).c_str(), 72, y, 361, 57,
                          entry_font, kHelpBack, "");
    c.ex_l[i]->word_wrap = true;
  }
  c.ex_p[1] = &AddButton(t, *c.help_box2, "ex_p1", 8, 272, 138, 17, "パターンＡ");
  c.ex_p[2] = &AddButton(t, *c.help_box2, "ex_p2", 8, 296, 138, 17, "パターンB");
  c.ex_p[3] = &AddButton(t, *c.help_box2, "ex_p3", 8, 320, 138, 17, "パターンC");
  c.Label14 = &AddButton(t, *c.help_box2, "Label14", 424, 584, 166, 37, "BACK");

  // The three pattern pages, each one chat memo.
  struct MemoPlace {
    // The numbers are the memo's bounds; the three panels themselves all share one place and size.
    const char* panel;
    const char* memo;
    int l, tp, w, h;
  };
  constexpr MemoPlace kMemos[] = {{"help_box3", "Memo1", 16, 16, 417, 385},
                                  {"help_box4", "Memo2", 12, 8, 417, 421},
                                  {"help_box5", "Memo3", 16, 8, 417, 421}};
  Panel* pages[3];
  Memo* memos[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = &AddPanel(t, title, kMemos[i].panel, 12, 8, 597, 629, kHelpBack, false);
    Memo& m = t.Add<Memo>(*pages[i], kMemos[i].memo);
    m.SetBounds(kMemos[i].l, kMemos[i].tp, kMemos[i].w, kMemos[i].h);
    m.font = MakeFont(13, 0x007AF30C, true, true);
    m.colour = 0x00004600;
    memos[i] = &m;
  }
  // c has a separate member for each page and memo, so the arrays filled in the loop are handed
  // over one by one, in the order of kMemos.
  c.help_box3 = pages[0], c.help_box4 = pages[1], c.help_box5 = pages[2];
  c.Memo1 = memos[0], c.Memo2 = memos[1], c.Memo3 = memos[2];
}

}  // namespace v6
