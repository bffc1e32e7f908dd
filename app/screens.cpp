// The title's screens: the story read one line per press, the encyclopedia's two pages,
// the three pattern pages that awaken cats, and the record reset.
#include <string>

#include "app/form.h"
#include "content/prose.h"

namespace v6 {

// The counter moves on before it is read, so after story_page 0 the first press shows page 1. One
// full round takes 48 presses, some of which leave the label blank.
void Form1::NextStoryLine() {
  PlaySound1("2.wav");
  ++story_page;
  const int32_t p = story_page;
  // Pages count from 1 and lines from 0: page 1 reads StoryLine(0), page 15 reads StoryLine(14).
  if (p >= 1 && p <= 15) {
    c.mes_l->text = std::string(content::StoryLine(p - 1));
  } else if (p == 16) {
    c.mes_l->text = std::string(content::CreditLine());
  } else if (p >= 20 && p <= 45) {
    // Page 20 reads EpilogueLine(0) and page 45 EpilogueLine(25).
    c.mes_l->text = std::string(content::EpilogueLine(p - 20));
  } else if (p == 48) {
    // Page 47 has already cleared the label, so only the counter needs to go back.
    story_page = 0;  // the text stays empty; the next press starts again
  } else {
    // Pages 17 to 19, 46 and 47 come here and form the pauses between the parts.
    c.mes_l->text.clear();
  }
}

// A pattern page replaces page 2; the first visit awakens its cat.
void Form1::OpenPattern(Panel* page, int32_t& flag, const char* message) {
  // `flag` refers to the awake_cat field in world.my, so setting it to 1 marks the record itself,
  // and later visits only swap the pages.
  PlaySound1("3.wav");
  c.help_box2->visible = false;
  page->visible = true;
  if (flag == 0) {
    PlaySound1("start.wav");
    flag = 1;
    ShowMessage(message);
  }
}

void Form1::ResetRecords() {
  PlaySound1("2.wav");
  ModalBox box;
  box.kind = ModalBox::Kind::YesNo;
  box.caption = "確認";
  box.text = "最高スコア等の記録を初期状態に戻します";
  box.wording = wording();
  // Any reply but Yes leaves here, before a record is touched.
  if (host_.ShowModal(box) != ModalReply::Yes) return;
  ClearRecords(world.my);
  PlaySound1("2.wav");
  ShowMessage("Done...!");
  PlaySound1("3.wav");
}

void Form1::ConnectScreens() {
  c.Label3->on_click = [this] { OpenCatPanel(); };
  // The casts give the braced list one element type, which the loop needs.
  for (Control* story : {static_cast<Control*>(c.Label4), static_cast<Control*>(c.mes_l),
                         static_cast<Control*>(c.Label16)}) {
    story->on_mouse_down = [this](int, int, MouseButton) { NextStoryLine(); };
  }
  c.score_l->on_mouse_down = [this](int, int, MouseButton) {
    PlaySound1("3.wav");
    c.help_box->visible = true;
    c.help_box->SetPos(10, 10);
  };
  c.Label13->on_click = [this] {
    c.help_box->visible = false;
    c.help_box2->visible = true;
    PlaySound1("3.wav");
  };
  c.Label12->on_click = [this] {
    c.help_box->visible = false;
    PlaySound1("3.wav");
  };
  c.Label14->on_click = [this] {
    PlaySound1("3.wav");
    c.help_box2->visible = false;
  };
  c.ex_p[1]->on_click = [this] {
    OpenPattern(c.help_box3, world.my.awake_cat0, "テオンがパワーアップした!!");
  };
  c.ex_p[2]->on_click = [this] {
    OpenPattern(c.help_box4, world.my.awake_cat1, "アルマがパワーアップした!!");
  };
  c.ex_p[3]->on_click = [this] {
    OpenPattern(c.help_box5, world.my.awake_cat2, "ロビンがパワーアップした!!");
  };
  c.Memo1->on_mouse_down = [this](int, int, MouseButton) {
    PlaySound1("3.wav");
    c.help_box3->visible = false;
    c.help_box2->visible = true;
  };
  // Both memos share one handler, so it hides both boxes without asking which was open.
  for (Memo* memo : {c.Memo2, c.Memo3}) {
    memo->on_mouse_down = [this](int, int, MouseButton) {
      PlaySound1("3.wav");
      c.help_box5->visible = false;
      c.help_box4->visible = false;
      c.help_box2->visible = true;
    };
  }
  c.Label10->on_click = [this] { ResetRecords(); };
  // The texts are filled in here; opening a page only changes what is visible.
  c.Memo1->text = std::string(content::ChatPage(1));
  c.Memo2->text = std::string(content::ChatPage(2));
  c.Memo3->text = std::string(content::ChatPage(3));
}

}  // namespace v6
