/*
 * Runs a single window that shows and changes one file's MIME type, or looks a typed name up in
 * Qt's MIME database. Open and B_REFS_RECEIVED both end in ShowFile, which stores the path in the
 * path view. That text is the only record of the mode: Apply reads it back and goes to LookUp when
 * it is empty, otherwise to Save. Results and errors go through SetInfo into the lower text view.
 */
#include "platform/interface/TypeEditorWindow.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "platform/app/AppDefs.h"
#include "platform/app/BMessage.h"
#include "platform/app/RosterPrivate.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BTextView.h"
#include "platform/storage/BMimeType.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/Mime.h"

namespace {

constexpr uint32 APPLY = 'tyap';
constexpr const char* SIGNATURE = "application/x-vnd.Be-MIMA";
// Set by the constructor and cleared by the destructor, together with the roster entry for
// SIGNATURE, so both name the same window.
TypeEditorWindow* GCurrent = nullptr;

}

void TypeEditorWindow::Open(const BMessage* message)
{
	// The constructor sets GCurrent itself, so a window made here is found again by the next call.
	TypeEditorWindow* window = GCurrent != nullptr ? GCurrent : new TypeEditorWindow;
	window->Lock();
	entry_ref ref;
	// A null message or one without a ref gives the empty path, which puts the window into look-up
	// mode.
	window->ShowFile(message != nullptr && message->FindRef("refs", &ref) == B_OK ? ref.Path() : "");
	window->Show();
	window->Activate(true);
	window->Unlock();
}

TypeEditorWindow* TypeEditorWindow::Current()
{
	return GCurrent;
}

TypeEditorWindow::TypeEditorWindow()
	: BWindow(BRect(120, 120, 579, 339), "File Type", B_TITLED_WINDOW, 0)
{
	const float border = 10;
	BRect bounds = Bounds();
	auto* background = new BView(bounds, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(background);

	mPath = new BTextView(BRect(border, border, bounds.right - border, border + 16), "path",
		BRect(0, 0, bounds.Width() - 2 * border, 16), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
	mPath->MakeEditable(false);
	mPath->SetWordWrap(false);
	mPath->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	background->AddChild(mPath);

	mButton = new BButton(BRect(0, 0, 90, 24), "apply", "Save", new BMessage(APPLY),
		B_FOLLOW_RIGHT | B_FOLLOW_TOP);
	// The button is laid out before the type field: its preferred width fixes its left edge, and
	// the field ends one border short of that edge.
	mButton->ResizeToPreferred();
	mButton->MoveTo(bounds.right - border - mButton->Bounds().Width(), border + 24);
	background->AddChild(mButton);

	mType = new BTextControl(BRect(border, border + 24, mButton->Frame().left - border,
		border + 48), "type", "Type:", "", new BMessage(APPLY), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	mType->SetDivider(mType->StringWidth("Type:") + 8);
	background->AddChild(mType);

	BRect infoFrame(border + 2, border + 62, bounds.right - border - 2, bounds.bottom - border - 2);
	// The text rectangle is in the view's own coordinates, so the frame is moved to 0,0 before the
	// inset. A frame of 12,72 to 447,207 gives a text area of 4,4 to 431,131.
	mInfo = new BTextView(infoFrame, "info", infoFrame.OffsetToCopy(0, 0).InsetByCopy(4, 4),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	mInfo->MakeEditable(false);
	background->AddChild(new BScrollView("info scroll", mInfo, B_FOLLOW_ALL_SIDES, 0, false, true));

	SetSizeLimits(300, 32000, 160, 32000);
	GCurrent = this;
	roster_private::set_stand_in(SIGNATURE, this);
}

TypeEditorWindow::~TypeEditorWindow()
{
	// A window constructed later takes over GCurrent. The test keeps the older one from removing
	// the newer one's registration when it goes.
	if (GCurrent == this) {
		GCurrent = nullptr;
		roster_private::set_stand_in(SIGNATURE, nullptr);
	}
}

void TypeEditorWindow::MessageReceived(BMessage* message)
{
	// Declared ahead of the switch because C++ does not let a later case label jump over its
	// construction.
	entry_ref ref;
	switch (message->what) {
		case APPLY:
			Apply();
			break;
		case B_REFS_RECEIVED:
			ShowFile(message->FindRef("refs", &ref) == B_OK ? ref.Path() : "");
			Activate(true);
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

const char* TypeEditorWindow::Path() const
{
	return mPath->Text();
}

const char* TypeEditorWindow::Info() const
{
	return mInfo->Text();
}

// Sets the mode as well as the contents. The path goes in first, and the old result text is
// cleared so that it cannot be taken for one about the new file. With an empty path the type field
// keeps its text, ready for a look-up.
void TypeEditorWindow::ShowFile(const char* path)
{
	mPath->SetText(path);
	SetInfo("");
	if (*path == '\0') {
		SetTitle("File Type");
		mButton->SetLabel("Look Up");
		return;
	}
	SetTitle(BString("File Type: ").Append(path).String());
	mButton->SetLabel("Save");
	BNode node(path);
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH] = "";
	// On failure the path stays in place, so the window remains in file mode and only the type
	// field is emptied.
	if (node.InitCheck() != B_OK || info.GetType(type) != B_OK) {
		SetInfo(BString("The file cannot be read: ").Append(strerror(errno)).String());
		mType->SetText("");
		return;
	}
	mType->SetText(type);
	if (*type == '\0')
		SetInfo("The file has no type.");
}

void TypeEditorWindow::Apply()
{
	if (*Path() == '\0')
		LookUp();
	else
		Save();
}

void TypeEditorWindow::Save()
{
	const char* type = mType->Text();
	// An empty field skips the syntax test on purpose: it is the request to remove the type, and
	// the message at the end tells the two outcomes apart.
	if (*type != '\0' && !BMimeType::IsValid(type)) {
		SetInfo("This is not a valid MIME type; the file keeps its type.");
		return;
	}
	// The node is opened anew from the shown path at each save; no file is held open between
	// ShowFile and here.
	BNode node(Path());
	BNodeInfo info(&node);
	status_t result = node.InitCheck() == B_OK ? info.SetType(type) : node.InitCheck();
	if (result != B_OK)
		SetInfo(BString("The type could not be written: ").Append(strerror(errno)).String());
	else
		SetInfo(*type == '\0' ? "The file's type was removed." : "The file's type was saved.");
}

void TypeEditorWindow::LookUp()
{
	const QString name = QString::fromUtf8(mType->Text()).trimmed();
	// Qt also accepts aliases here, so the name printed first can differ from the one typed.
	QMimeType type = QMimeDatabase().mimeTypeForName(name);
	if (name.isEmpty() || !type.isValid()) {
		SetInfo("The desktop does not know this type.");
		return;
	}
	// The name is always listed; the other lines appear only when the database has something for
	// them, so no label stands without a value.
	QStringList lines;
	lines << type.name();
	if (!type.comment().isEmpty())
		lines << type.comment();
	if (!type.aliases().isEmpty())
		lines << QStringLiteral("Also known as: ") + type.aliases().join(QStringLiteral(", "));
	if (!type.parentMimeTypes().isEmpty())
		lines << QStringLiteral("A kind of: ") + type.parentMimeTypes().join(QStringLiteral(", "));
	if (!type.globPatterns().isEmpty())
		lines << QStringLiteral("File names: ") + type.globPatterns().join(QStringLiteral(" "));
	// The temporary byte array lives until SetInfo returns, which keeps the pointer valid for the
	// call.
	SetInfo(lines.join(QLatin1Char('\n')).toUtf8().constData());
}

void TypeEditorWindow::SetInfo(const char* text)
{
	mInfo->SetText(text);
}
