#include <Alert.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cctype>
#include <mutex>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Invoker.h>
#include <Message.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <OS.h>
#include <Screen.h>
#include <View.h>

namespace
{

constexpr uint32 kMsgButton = 'ALTB';
constexpr uint32 kMsgGiveUp = 'ALTG';

constexpr float kMargin = 12;
constexpr float kIconSize = 32;
// 12 + 32 + 12 = 56, so the gap after the icon is as wide as the margin before it.
constexpr float kTextLeftWithIcon = kMargin + kIconSize + 12;
constexpr float kTextWidth = 260;
constexpr float kButtonGap = 10;
constexpr float kOffsetGap = 30;
constexpr float kUsualButtonWidth = 75;

// How often a waiting Go() lets the caller's window draw.
constexpr auto kServeInterval = std::chrono::milliseconds(20);

bool IsContinuationByte(char c)
{
    // UTF-8 bytes after the first of a character have the form 10xxxxxx. In e3 81 82 the last two
    // match and e3 does not, so the three stay together.
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// Breaks text into lines no wider than width: at newlines, between words, and
// between characters where a word alone is too wide (text without spaces, such
// as Japanese).
std::vector<std::string> WrapText(const std::string& text, const BFont& font, float width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Uses <= so that a text that is empty or ends in a newline still yields a last, empty line;
    // the result therefore holds at least one line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            // The next piece: a run of spaces, a word, or one character of a
            // word that does not fit on a line of its own.
            size_t j = i;
            bool space = paragraph[i] == ' ';
            while (j < paragraph.size() && (paragraph[j] == ' ') == space)
                j++;
            std::string piece = paragraph.substr(i, j - i);
            // Measured again for what is left of the word on each pass, so single characters are
            // split off just until the rest fits. With a width of four equal characters,
            // "abcdefghij" becomes "abcd", "ef", "ghij": once "ghij" fits it is one piece again
            // and moves down whole.
            if (!space && font.StringWidth(piece.c_str()) > width) {
                j = i + 1;
                while (j < paragraph.size() && IsContinuationByte(paragraph[j]))
                    j++;
                piece = paragraph.substr(i, j - i);
            }
            std::string candidate = line + piece;
            // Spaces never start a new line: they may run past the width and are trimmed when the
            // line is stored. An empty line takes its piece whatever the width, so a single
            // character wider than the line cannot stall the loop.
            if (!line.empty() && !space && font.StringWidth(candidate.c_str()) > width) {
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                lines.push_back(line);
                line = piece;
            } else {
                line = candidate;
            }
            i = j;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

// What a blocked Go() waits for. Shared, so that it outlives the alert, which
// deletes itself as soon as a button is pressed.
struct BAlert::Waiter {
    std::mutex lock;
    std::condition_variable answered;
    // The condition Go() waits on, so that a wakeup without an answer does not end the wait. Set
    // together with which, under the lock.
    bool done = false;
    int32 which = -1;
};

// The panel behind the buttons: the icon and the text.
class BAlert::AlertView : public BView
{
public:
    AlertView(BRect frame, alert_type type, std::vector<std::string> lines, float textLeft)
        : BView(frame, "TAlertView", B_FOLLOW_ALL, B_WILL_DRAW), fType(type),
          fLines(std::move(lines)), fTextLeft(textLeft)
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        // Text is drawn against the low colour, so it has to match the panel behind it.
        SetLowColor(ViewColor());
    }

    void Draw(BRect) override
    {
        DrawIcon(BRect(kMargin, kMargin, kMargin + kIconSize - 1, kMargin + kIconSize - 1));
        font_height fh;
        GetFontHeight(&fh);
        // The same formula as in Build(), which sizes the window by it; change both together or
        // the text runs into the buttons.
        float lineHeight = std::ceil(fh.ascent + fh.descent + fh.leading);
        // DrawString() takes the baseline, so the first line starts one ascent below the margin.
        float y = kMargin + std::ceil(fh.ascent);
        SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
        for (const std::string& line : fLines) {
            DrawString(line.c_str(), BPoint(fTextLeft, y));
            y += lineHeight;
        }
    }

private:
    void DrawIcon(BRect r)
    {
        // The icon's rectangle is (12, 12, 43, 43), which puts cx at 27.5. The shapes below are
        // offsets fitted to that size and would need new numbers if kIconSize changed.
        float cx = (r.left + r.right) / 2;
        switch (fType) {
        case B_EMPTY_ALERT:
            return;
        case B_INFO_ALERT:
            // A blue disc with a white "i".
            SetHighColor(40, 90, 200);
            FillEllipse(r);
            SetHighColor(255, 255, 255);
            FillRect(BRect(cx - 2, r.top + 6, cx + 1, r.top + 9));
            FillRect(BRect(cx - 2, r.top + 13, cx + 1, r.bottom - 6));
            return;
        case B_IDEA_ALERT:
            // A light bulb: a yellow globe on a grey base.
            SetHighColor(250, 210, 40);
            FillEllipse(BRect(r.left + 4, r.top, r.right - 4, r.bottom - 8));
            SetHighColor(120, 120, 120);
            FillRect(BRect(cx - 5, r.bottom - 9, cx + 4, r.bottom - 2));
            SetHighColor(60, 60, 60);
            FillRect(BRect(cx - 3, r.bottom - 1, cx + 2, r.bottom));
            return;
        case B_WARNING_ALERT:
            // A yellow triangle with a black "!".
            SetHighColor(250, 200, 0);
            FillTriangle(BPoint(cx, r.top), BPoint(r.right, r.bottom), BPoint(r.left, r.bottom));
            SetHighColor(0, 0, 0);
            FillRect(BRect(cx - 1, r.top + 9, cx + 1, r.bottom - 9));
            FillRect(BRect(cx - 1, r.bottom - 6, cx + 1, r.bottom - 4));
            return;
        case B_STOP_ALERT:
            // A red disc with a white bar.
            SetHighColor(210, 30, 30);
            FillEllipse(r);
            SetHighColor(255, 255, 255);
            FillRect(BRect(r.left + 6, r.top + 13, r.right - 6, r.bottom - 13));
            return;
        }
    }

    alert_type fType;
    std::vector<std::string> fLines;
    float fTextLeft;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width widthStyle, alert_type type)
    : BAlert(title, text, button0, button1, button2, widthStyle, B_EVEN_SPACING, type)
{
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width widthStyle, button_spacing spacing,
               alert_type type)
    : BWindow(BRect(0, 0, 309, 99), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_CLOSABLE | B_NOT_MINIMIZABLE |
                  B_ASYNCHRONOUS_CONTROLS),
      fText(text != nullptr ? text : ""), fType(type)
{
    // The labels end at the first null: without button1, button2 is dropped too, so indices have
    // no gaps. A null button0 becomes "OK", which leaves at least one button to answer with.
    const char* labels[3] = {button0 != nullptr ? button0 : "OK", button1,
                             button1 != nullptr ? button2 : nullptr};
    Build(labels, widthStyle, spacing);
}

BAlert::~BAlert()
{
    // An alert ended without an answer (quit with the application, say)
    // must not leave its caller waiting.
    Answer(-1);
}

// Works in a fixed order: text height and button widths give the window size, the view is then
// made to fill the resized window, and the buttons are placed in it last.
void BAlert::Build(const char* const labels[3], button_width widthStyle, button_spacing spacing)
{
    BFont font(be_plain_font);
    float textLeft = fType == B_EMPTY_ALERT ? kMargin : kTextLeftWithIcon;
    std::vector<std::string> lines = WrapText(fText, font, kTextWidth);
    font_height fh;
    font.GetHeight(&fh);
    float lineHeight = std::ceil(fh.ascent + fh.descent + fh.leading);
    float textBottom = kMargin + lineHeight * static_cast<float>(lines.size());
    // The buttons must clear the icon as well: one line of height 15 ends at 27, but the icon ends
    // at 44, so 44 counts.
    if (fType != B_EMPTY_ALERT)
        textBottom = std::max(textBottom, kMargin + kIconSize);

    // Buttons first, to know the row's width.
    for (int32 i = 0; i < 3 && labels[i] != nullptr; i++) {
        auto* message = new BMessage(kMsgButton);
        message->AddInt32("which", i);
        auto* button = new BButton(BRect(0, 0, 74, 23), labels[i], labels[i], message,
                                   B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
        fButtons.push_back(button);
    }
    std::vector<float> widths;
    float widest = 0;
    float height = 0;
    for (BButton* button : fButtons) {
        float w = 0;
        button->GetPreferredSize(&w, &height);
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    for (float& w : widths) {
        if (widthStyle == B_WIDTH_FROM_WIDEST)
            w = widest;
        else if (widthStyle == B_WIDTH_AS_USUAL)
            w = std::max(w, kUsualButtonWidth);
    }
    // The row includes its gaps, and with offset spacing the one after the first button is wider.
    // Three buttons of 75 need 75 * 3 + 30 + 10 = 265.
    float row = 0;
    for (size_t i = 0; i < widths.size(); i++)
        row += widths[i] +
               (i > 0 ? (spacing == B_OFFSET_SPACING && i == 1 ? kOffsetGap : kButtonGap) : 0);

    // The wider of text and buttons decides. With an icon the text needs 56 + 260 + 12 = 328, more
    // than the 289 of that row with margins; without one it needs 284, and the row wins.
    float width = std::max(textLeft + kTextWidth + kMargin, row + 2 * kMargin);
    float buttonTop = textBottom + kMargin + 4;
    float windowHeight = buttonTop + height + kMargin;
    // A BRect's width is one less than the pixels it covers, hence the - 1.
    ResizeTo(width - 1, windowHeight - 1);

    // Made after ResizeTo(), because it takes its frame from Bounds(). The lines are moved away
    // here, so their count has to be used before.
    auto* view = new AlertView(Bounds(), fType, std::move(lines), textLeft);
    AddChild(view);
    // Right to left from the last button; with offset spacing the first one
    // goes to the left edge.
    float right = width - kMargin;
    for (size_t i = fButtons.size(); i-- > 0;) {
        float left = right - widths[i];
        // A lone button stays at the right even with offset spacing.
        if (spacing == B_OFFSET_SPACING && i == 0 && fButtons.size() > 1)
            left = kMargin;
        fButtons[i]->MoveTo(left, buttonTop);
        fButtons[i]->ResizeTo(widths[i] - 1, height);
        view->AddChild(fButtons[i]);
        right = left - kButtonGap;
    }
    if (!fButtons.empty()) {
        BButton* last = fButtons.back();
        last->MakeDefault(true);
        SetDefaultButton(last);
    }

    // A little above the middle of the screen.
    BRect screen = BScreen().Frame();
    MoveTo(std::floor((screen.Width() - Bounds().Width()) / 2),
           std::floor((screen.Height() - Bounds().Height()) / 3));
}

void BAlert::SetShortcut(int32 index, char key)
{
    // There are three slots however many buttons exist; a key set for a missing button is kept but
    // never matched, as DispatchMessage() stops at CountButtons().
    if (index >= 0 && index < 3)
        fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
    return index >= 0 && index < 3 ? fShortcuts[index] : 0;
}

BButton* BAlert::ButtonAt(int32 index) const
{
    return index >= 0 && index < CountButtons() ? fButtons[index] : nullptr;
}

int32 BAlert::Go()
{
    auto waiter = std::make_shared<Waiter>();
    fWaiter = waiter;
    // The alert deletes itself when answered: it is reached only by message
    // from here on.
    BMessenger self(this);
    bool gaveUp = false;
    Show();

    // A window calling Go() keeps its lock (its handler is still running), so
    // nothing else can draw it: it is drawn from here while the alert is up.
    auto* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
    if (caller != nullptr && !caller->IsLocked())
        caller = nullptr;
    std::unique_lock<std::mutex> lock(waiter->lock);
    while (!waiter->answered.wait_for(lock, kServeInterval, [&] { return waiter->done; })) {
        if (!gaveUp && BApplication::QuitSignalReceived()) {
            // The program is asked to end: nobody is left to answer.
            gaveUp = true;
            self.SendMessage(kMsgGiveUp);
        }
        if (caller != nullptr) {
            lock.unlock();
            // Stale moves over the waiting window are dropped, so that its
            // queue keeps room for what others send it meanwhile.
            if (BMessageQueue* queue = caller->MessageQueue())
                queue->RemoveMessages(static_cast<uint32>(B_MOUSE_MOVED));
            caller->UpdateIfNeeded();
            lock.lock();
        }
    }
    return waiter->which;
}

status_t BAlert::Go(BInvoker* invoker)
{
    // May be null: Pressed() then just closes the alert.
    fInvoker = invoker;
    Show();
    return B_OK;
}

bool BAlert::Answer(int32 index)
{
    if (fAnswered)
        return false;
    fAnswered = true;
    if (index >= 0 && fInvoker != nullptr && fInvoker->Message() != nullptr) {
        BMessage message(*fInvoker->Message());
        message.AddInt32("which", index);
        fInvoker->Invoke(&message);
    }
    if (fWaiter != nullptr) {
        {
            std::lock_guard<std::mutex> lock(fWaiter->lock);
            fWaiter->which = index;
            fWaiter->done = true;
        }
        fWaiter->answered.notify_all();
    }
    return true;
}

void BAlert::Pressed(int32 index)
{
    if (index < 0 || index >= CountButtons())
        return;
    if (Answer(index))
        Quit();
}

int32 BAlert::CloseAnswer() const
{
    for (int32 i = 0; i < CountButtons(); i++) {
        if (fShortcuts[i] == B_ESCAPE)
            return i;
    }
    // Callers put the button that carries out the action last; closing an
    // alert must never do that, so without an Escape button it answers as
    // the first.
    return 0;
}

void BAlert::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgButton: {
        int32 which = -1;
        if (message->FindInt32("which", &which) == B_OK)
            Pressed(which);
        return;
    }
    case kMsgGiveUp:
        if (Answer(-1))
            Quit();
        return;
    default:
        break;
    }
    BWindow::MessageReceived(message);
}

void BAlert::DispatchMessage(BMessage* message, BHandler* target)
{
    if (message->what == B_QUIT_REQUESTED && target == this) {
        // Closed by the user from outside (the window manager's close box):
        // answered as by the Escape button, else the first one.
        if (Answer(CloseAnswer()))
            Quit();
        return;
    }
    if (message->what == B_KEY_DOWN) {
        int32 rawChar = 0;
        int32 mods = 0;
        message->FindInt32("raw_char", &rawChar);
        message->FindInt32("modifiers", &mods);
        if (rawChar != 0 && !(mods & B_COMMAND_KEY)) {
            int lower = std::tolower(rawChar & 0xff);
            BButton* pressed = nullptr;
            for (int32 i = 0; i < CountButtons() && pressed == nullptr; i++) {
                if (fShortcuts[i] != 0 &&
                    std::tolower(static_cast<unsigned char>(fShortcuts[i])) == lower)
                    pressed = fButtons[i];
            }
            if (pressed == nullptr && rawChar == B_ENTER)
                pressed = DefaultButton();
            if (pressed != nullptr) {
                // Shown pressed for a moment, as if clicked.
                pressed->SetValue(B_CONTROL_ON);
                UpdateIfNeeded();
                pressed->SetValue(B_CONTROL_OFF);
                pressed->Invoke();
                return;
            }
        }
    }
    BWindow::DispatchMessage(message, target);
}
