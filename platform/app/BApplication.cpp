#include "platform/app/BApplication.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QCryptographicHash>
#include <QSessionManager>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QSocketNotifier>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/app/BClipboard.h"
#include "platform/app/BMessage.h"
#include "platform/app/BRoster.h"
#include "platform/app/GuiQueue.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/ColorPrivate.h"
#include "platform/interface/ProgramStyle.h"
#include "platform/interface/FontPrivate.h"
#include "platform/interface/LaunchToken.h"
#include "platform/interface/WindowList.h"
#include "platform/kernel/OS.h"
#include "platform/storage/IconTheme.h"

BApplication* be_app = nullptr;

namespace {

int GArgc = 1;
char GArgv0[] = "typewarden";
char* GArgvDefault[] = {GArgv0, nullptr};
char** GArgv = GArgvDefault;

// The address of the running instance: an abstract Unix socket named after
// the signature, the user and the settings folder, so test runs with their
// own settings folders never meet each other or the user's program.
sockaddr_un InstanceAddress(const char* signature, socklen_t* length)
{
	const char* config = getenv("XDG_CONFIG_HOME");
	const char* home = getenv("HOME");
	QByteArray key = QByteArray(signature) + '\n' + QByteArray::number(getuid()) + '\n'
		+ (config != nullptr ? config : "") + '\n' + (home != nullptr ? home : "");
	QByteArray name = "typewarden-"
		+ QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path + 1, name.constData(), name.size());
	*length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
	return address;
}

// The signals that ask a desktop program to end: the session's logout
// (SIGTERM, SIGHUP) and Ctrl+C in its terminal.
const int QUIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the signal handler wakes the event loop through.
int GSignalPipe = -1;

void OnQuitSignal(int signal)
{
	const int saved = errno;
	const unsigned char byte = static_cast<unsigned char>(signal);
	if (write(GSignalPipe, &byte, 1) < 0) {
		// Full pipe: a quit is on its way already.
	}
	errno = saved;
}

bool IsDisplayPlatform(const QByteArray& platform)
{
	return platform.isEmpty() || platform.contains("xcb") || platform.contains("wayland");
}

void NoDisplay(const char* why)
{
	fprintf(stderr, "%s: no display found: %s. The window needs an X11 or Wayland display "
		"(DISPLAY or WAYLAND_DISPLAY).\n", program_invocation_short_name, why);
	fflush(stderr);
}

QtMessageHandler GQtHandler = nullptr;
// The launch token of this start, handed to a running instance.
QByteArray GLaunchToken;
// Reads the font configuration while the display opens; joined before the
// first font is looked up, or before the end when there is no display.
std::thread GFontConfigReader;

// Qt ends the process with abort() (and a core dump) when its platform
// cannot open the display; ours ends it plainly.
void FatalWhileOpeningDisplay(QtMsgType type, const QMessageLogContext& context,
	const QString& text)
{
	if (type != QtFatalMsg) {
		GQtHandler(type, context, text);
		return;
	}
	NoDisplay("the display named by DISPLAY or WAYLAND_DISPLAY cannot be opened");
	if (GFontConfigReader.joinable())
		GFontConfigReader.join();
	_exit(1);
}

// The platform Qt is asked for: its -platform option, else QT_QPA_PLATFORM.
QByteArray RequestedPlatform()
{
	for (int i = 1; i < GArgc && GArgv[i] != nullptr; i++) {
		const QByteArray argument(GArgv[i]);
		if ((argument == "-platform" || argument == "--platform") && i + 1 < GArgc)
			return QByteArray(GArgv[i + 1]);
		for (const char* option : {"-platform=", "--platform="}) {
			if (argument.startsWith(option))
				return argument.mid(qsizetype(strlen(option)));
		}
	}
	return qgetenv("QT_QPA_PLATFORM");
}

// The GUI application, or exit(1) with a plain message when there is no
// display to show it on.
void MakeGuiApplication()
{
	const QByteArray platform = RequestedPlatform();
	if (IsDisplayPlatform(platform) && qEnvironmentVariableIsEmpty("DISPLAY")
		&& qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
		NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
		exit(1);
	}
	// Qt's X11 platform takes DESKTOP_STARTUP_ID out of the environment.
	GLaunchToken = launch_token::take_from_environment();
	GFontConfigReader = font_private::read_font_config();
	GQtHandler = qInstallMessageHandler(FatalWhileOpeningDisplay);
	new QApplication(GArgc, GArgv);
	qInstallMessageHandler(GQtHandler);
	GFontConfigReader.join();
	IconTheme::UseTheme(QIcon::themeName().toUtf8().constData());
	ProgramStyle::Install();
}

// The desktop knows the program by the last part of its signature: its entry
// (<name>.desktop) and its icon in the icon theme. Until it is installed, the
// large icon among its own resources stands in.
void TakeDesktopIdentity(const char* signature)
{
	const QString name = QString::fromUtf8(signature).section(QLatin1Char('.'), -1);
	QGuiApplication::setDesktopFileName(name);
	QIcon icon = IconTheme::IsInstalled(name.toUtf8().constData()) ? QIcon::fromTheme(name)
		: QIcon();
	if (icon.isNull()) {
		QFile own(QStringLiteral(":/typewarden/ICON/101"));
		const int side = 32;
		if (own.open(QIODevice::ReadOnly) && own.size() == side * side) {
			const QByteArray bits = own.readAll();
			BBitmap bitmap(BRect(0, 0, side - 1, side - 1), B_CMAP8);
			bitmap.SetBits(bits.constData(), side * side, 0, B_CMAP8);
			icon = QIcon(QPixmap::fromImage(bitmap_private::to_image(&bitmap)));
		}
	}
	QGuiApplication::setWindowIcon(icon);
}

}

class BApplicationState {
public:
	~BApplicationState()
	{
		StopWatchingQuitSignals();
		StopServing();
	}

	// True when this process is the one instance; false after handing over to
	// a running one.
	bool ClaimInstance(const char* signature)
	{
		socklen_t length;
		sockaddr_un address = InstanceAddress(signature, &length);
		mServer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (mServer < 0)
			return true;
		if (bind(mServer, reinterpret_cast<sockaddr*>(&address), length) == 0
			&& listen(mServer, 4) == 0) {
			mNotifier = new QSocketNotifier(mServer, QSocketNotifier::Read);
			QObject::connect(mNotifier, &QSocketNotifier::activated, [this] { Accept(); });
			return true;
		}
		close(mServer);
		mServer = -1;
		return !HandOver(address, length);
	}

	// While the loop runs, the quit signals and the session's end ask the
	// application to quit, the way "Quit" does; a second signal ends the
	// program at once (SA_RESETHAND), should that quit hang.
	void WatchQuitSignals(BApplication* app)
	{
		int ends[2];
		if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
			return;
		mSignalRead = ends[0];
		GSignalPipe = ends[1];
		mSignalNotifier = new QSocketNotifier(mSignalRead, QSocketNotifier::Read);
		QObject::connect(mSignalNotifier, &QSocketNotifier::activated, [this, app] {
			unsigned char bytes[16];
			while (read(mSignalRead, bytes, sizeof(bytes)) > 0) {
			}
			app->PostMessage(B_QUIT_REQUESTED);
		});
		struct sigaction action = {};
		action.sa_handler = OnQuitSignal;
		action.sa_flags = SA_RESETHAND | SA_RESTART;
		sigemptyset(&action.sa_mask);
		for (size_t i = 0; i < std::size(QUIT_SIGNALS); i++)
			sigaction(QUIT_SIGNALS[i], &action, &mSavedActions[i]);
		if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
			mSessionEnd = QObject::connect(gui, &QGuiApplication::commitDataRequest,
				[app](QSessionManager&) { app->PostMessage(B_QUIT_REQUESTED); });
		}
	}

	void StopWatchingQuitSignals()
	{
		if (mSignalRead < 0)
			return;
		for (size_t i = 0; i < std::size(QUIT_SIGNALS); i++)
			sigaction(QUIT_SIGNALS[i], &mSavedActions[i], nullptr);
		QObject::disconnect(mSessionEnd);
		delete mSignalNotifier;
		mSignalNotifier = nullptr;
		close(GSignalPipe);
		GSignalPipe = -1;
		close(mSignalRead);
		mSignalRead = -1;
	}

	void StopServing()
	{
		delete mNotifier;
		mNotifier = nullptr;
		if (mServer >= 0)
			close(mServer);
		mServer = -1;
	}

private:
	static bool HandOver(const sockaddr_un& address, socklen_t length)
	{
		int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (client < 0)
			return false;
		// Reaching the running one is the hand-over; what it makes of the
		// word is its own business (it may have closed already: no SIGPIPE).
		bool reached = connect(client, reinterpret_cast<const sockaddr*>(&address), length) == 0;
		// "activate", with the launch's token when it has one, so that the
		// running window may take the focus in its stead.
		QByteArray word("activate");
		if (!GLaunchToken.isEmpty())
			word += " " + GLaunchToken;
		word += "\n";
		if (reached)
			send(client, word.constData(), static_cast<size_t>(word.size()), MSG_NOSIGNAL);
		close(client);
		return reached;
	}

	// A second start's word is read as it comes, never waited for; only one
	// of this user's may hand over (an abstract socket has no file rights).
	void Accept()
	{
		int client = accept4(mServer, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
		if (client < 0)
			return;
		ucred peer = {};
		socklen_t size = sizeof(peer);
		if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
			close(client);
			return;
		}
		auto* reader = new QSocketNotifier(client, QSocketNotifier::Read, mNotifier);
		auto word = std::make_shared<QByteArray>();
		const auto readWord = [reader, client, word] {
			const qsizetype MAX_WORD = 512;
			char bytes[MAX_WORD];
			ssize_t got;
			while ((got = read(client, bytes, sizeof(bytes))) > 0 && word->size() < MAX_WORD)
				word->append(bytes, got);
			if (got < 0 && errno == EAGAIN && !word->contains('\n') && word->size() < MAX_WORD)
				return;
			reader->setEnabled(false);
			reader->deleteLater();
			close(client);
			QByteArray token = word->left(word->indexOf('\n')).mid(qsizetype(strlen("activate ")));
			if (!word->startsWith("activate") || !launch_token::is_valid(token))
				token.clear();
			window_list::activate_all(token.constData());
		};
		QObject::connect(reader, &QSocketNotifier::activated, readWord);
		// The word is mostly there already.
		readWord();
	}

	int mServer = -1;
	QSocketNotifier* mNotifier = nullptr;
	int mSignalRead = -1;
	QSocketNotifier* mSignalNotifier = nullptr;
	struct sigaction mSavedActions[std::size(QUIT_SIGNALS)] = {};
	QMetaObject::Connection mSessionEnd;
};

void set_app_arguments(int argc, char** argv)
{
	GArgc = argc;
	GArgv = argv;
}

void set_desktop_id(const char* id)
{
	if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
		QGuiApplication::setDesktopFileName(QString::fromUtf8(id));
}

BApplication::BApplication(const char* signature)
	: BLooper(signature), mAppState(nullptr)
{
	Init(signature);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature), mAppState(nullptr)
{
	Init(signature);
	if (error != nullptr)
		*error = mInit;
}

BApplication::~BApplication()
{
	window_list::delete_all();
	delete mAppState;
	delete be_clipboard;
	be_clipboard = nullptr;
	if (be_app == this)
		be_app = nullptr;
	if (mOwnsQt)
		delete QCoreApplication::instance();
}

void BApplication::Init(const char* signature)
{
	mSignature.SetTo(signature);
	if (QCoreApplication::instance() == nullptr) {
		MakeGuiApplication();
		mOwnsQt = true;
	}
	// Quitting is the application's business (QuitRequested): closing an
	// alert, the last window Qt counts, must not end the loop.
	QGuiApplication::setQuitOnLastWindowClosed(false);
	gui_queue::attach();
	if (signature != nullptr && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
		TakeDesktopIdentity(signature);
	font_private::init_system_fonts();
	color_private::init_system_colors();
	mAppState = new BApplicationState;
	if (be_clipboard == nullptr)
		be_clipboard = new BClipboard("system");
	be_app = this;
	mInit = signature != nullptr && *signature != '\0' ? B_OK : B_BAD_VALUE;
}

thread_id BApplication::Run()
{
	if (!mAppState->ClaimInstance(Signature()))
		return find_thread(nullptr);
	PostMessage(B_READY_TO_RUN);
	mAppState->WatchQuitSignals(this);
	QCoreApplication::exec();
	mAppState->StopWatchingQuitSignals();
	mAppState->StopServing();
	window_list::delete_all();
	return find_thread(nullptr);
}

void BApplication::Quit()
{
	gui_queue::post([] { QCoreApplication::exit(0); });
}

bool BApplication::QuitRequested()
{
	for (int32 i = CountWindows() - 1; i >= 0; i--) {
		BWindow* window = WindowAt(i);
		window->Lock();
		bool agreed = window->QuitRequested();
		if (agreed)
			window->Quit();
		window->Unlock();
		if (!agreed)
			return false;
	}
	return true;
}

void BApplication::ReadyToRun() {}
void BApplication::AboutRequested() {}
void BApplication::ArgvReceived(int32, char**) {}
void BApplication::RefsReceived(BMessage*) {}
void BApplication::Pulse() {}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this && handler != nullptr) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_READY_TO_RUN:
			if (!mReady) {
				mReady = true;
				ReadyToRun();
			}
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_PULSE:
			Pulse();
			break;
		case B_ARGV_RECEIVED: {
			std::vector<char*> argv;
			const char* arg;
			for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
				argv.push_back(const_cast<char*>(arg));
			ArgvReceived(static_cast<int32>(argv.size()), argv.data());
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
	}
}

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return B_ERROR;
	path[length] = '\0';
	*info = app_info();
	info->ref = entry_ref(path);
	info->thread = find_thread(nullptr);
	info->team = getpid();
	info->flags = B_SINGLE_LAUNCH;
	strncpy(info->signature, Signature(), sizeof(info->signature) - 1);
	return B_OK;
}

void BApplication::SetPulseRate(bigtime_t) {}

int32 BApplication::CountWindows() const
{
	return window_list::count();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return window_list::at(index);
}
