/*
 * Finds PNG pictures for icon names in the theme folders and converts them to palette bitmaps.
 * FillIcon asks one process-wide cache for each name in turn; on a miss the cache lets Theme
 * search its folders by size, then loads and scales the file. The list of folders is built at the
 * first request and each folder is listed at its first look-up, so pictures installed later can
 * stay unseen. IsInstalled goes round the cache and looks at the disk on each call.
 */
#include "platform/storage/IconTheme.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "platform/interface/BBitmap.h"
#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/storage/BMimeType.h"

namespace {

// The desktop's default theme and the fallback every theme inherits.
const char* const THEMES[] = {"Adwaita", "hicolor"};

struct ThemeDir {
	std::string path;  // relative to the theme: "16x16/mimetypes"
	int size;
};

// The folders that may hold themes, the user's before the shared ones, because the first match
// wins later. An empty XDG_DATA_DIRS counts as unset.
std::vector<std::string> IconBases()
{
	std::vector<std::string> bases;
	const char* home = getenv("HOME");
	const char* dataHome = getenv("XDG_DATA_HOME");
	if (dataHome != nullptr && dataHome[0] == '/')
		bases.push_back(std::string(dataHome) + "/icons");
	else if (home != nullptr && home[0] == '/')
		bases.push_back(std::string(home) + "/.local/share/icons");
	if (home != nullptr && home[0] == '/')
		bases.push_back(std::string(home) + "/.icons");
	const char* dataDirs = getenv("XDG_DATA_DIRS");
	std::string dirs = dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs
		: "/usr/local/share:/usr/share";
	size_t start = 0;
	while (start <= dirs.size()) {
		// The last piece has no colon after it, so the minimum turns "not found" into the end of
		// the text. "/a::/b" gives "/a/icons" and "/b/icons"; the empty piece is skipped.
		size_t end = std::min(dirs.find(':', start), dirs.size());
		if (end > start)
			bases.push_back(dirs.substr(start, end - start) + "/icons");
		start = end + 1;
	}
	return bases;
}

// The folders of fixed-size pictures that the theme's index lists.
std::vector<ThemeDir> ThemeDirs(const std::vector<std::string>& bases, const char* theme)
{
	const std::string key = "Directories=";
	std::vector<ThemeDir> dirs;
	for (const std::string& base : bases) {
		std::ifstream index(base + "/" + theme + "/index.theme");
		if (!index)
			continue;
		std::string line;
		while (std::getline(index, line) && line.compare(0, key.size(), key) != 0) {
		}
		// The minimum keeps substr within range when the line is shorter than the key.
		std::istringstream list(line.substr(std::min(line.size(), key.size())));
		std::string dir;
		while (std::getline(list, dir, ',')) {
			dir.erase(0, dir.find_first_not_of(" \t\r"));
			dir.erase(dir.find_last_not_of(" \t\r") + 1);
			// Only leading digits count: "16x16/mimetypes" gives 16, while "scalable/apps" gives 0
			// and is left out.
			const int size = std::atoi(dir.c_str());
			if (size > 0)
				dirs.push_back({dir, size});
		}
		// The first index that opens decides the list; Theme then looks for those folders under
		// every base.
		break;
	}
	return dirs;
}

// The picture files of one folder of a theme, listed once: a name that the
// theme lacks (most type names) then costs no look-up on the disk.
class Folder {
public:
	explicit Folder(std::string path) : mPath(std::move(path)) {}

	// The file of the name's picture here, or "".
	std::string File(const std::string& name)
	{
		// The listing is made once even if it finds no such folder; the empty set then answers for
		// good.
		std::call_once(mListed, [this] { List(); });
		return mNames.count(name) != 0 ? mPath + "/" + name + ".png" : std::string();
	}

private:
	void List()
	{
		DIR* dir = opendir(mPath.c_str());
		if (dir == nullptr)
			return;
		while (const struct dirent* entry = readdir(dir)) {
			const std::string file = entry->d_name;
			// The name is kept without its suffix, "folder.png" as "folder"; a file called just
			// ".png" is passed over.
			if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0)
				mNames.insert(file.substr(0, file.size() - 4));
		}
		closedir(dir);
	}

	std::string mPath;
	std::once_flag mListed;
	std::unordered_set<std::string> mNames;
};

class Theme {
public:
	Theme()
	{
		const std::vector<std::string> bases = IconBases();
		for (const char* theme : THEMES) {
			// Most bases hold no folder of the theme: theirs would list nothing.
			std::vector<std::string> roots;
			for (const std::string& base : bases) {
				struct stat status;
				const std::string root = base + "/" + theme;
				if (stat(root.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
					roots.push_back(root + "/");
			}
			for (const ThemeDir& dir : ThemeDirs(bases, theme)) {
				for (const std::string& root : roots)
					mFolders.push_back({dir.size, std::make_unique<Folder>(root + dir.path)});
			}
			// Marks where this theme's run in mFolders stops. Ends of 40 and 100 mean folders 0 to
			// 39 and 40 to 99; a theme without folders repeats the previous end and gets an empty
			// run.
			mThemeEnds.push_back(mFolders.size());
		}
		// Each base ends in an icon folder, so "/usr/share/icons/../pixmaps" leads to
		// "/usr/share/pixmaps".
		for (const std::string& base : bases)
			mPixmaps.push_back(std::make_unique<Folder>(base + "/../pixmaps"));
	}

	// The picture file of the name nearest the size, bigger ones before
	// smaller, in the first theme that has one; then the pixmaps.
	std::string Find(const std::string& name, int size)
	{
		for (const std::vector<const Entry*>& theme : Order(size)) {
			for (const Entry* entry : theme) {
				std::string file = entry->folder->File(name);
				if (!file.empty())
					return file;
			}
		}
		for (const auto& pixmaps : mPixmaps) {
			std::string file = pixmaps->File(name);
			if (!file.empty())
				return file;
		}
		return "";
	}

private:
	// The folder sits behind a pointer because its once_flag cannot be moved when the vector
	// grows.
	struct Entry {
		int size;
		std::unique_ptr<Folder> folder;
	};

	// Lower is better. For size 32, a folder of 48 ranks 16, one of 256 ranks 224 and one of 24
	// ranks 1008. The 1000 keeps smaller pictures last as long as no folder exceeds the wanted
	// size by more than that.
	static int Rank(int dirSize, int size)
	{
		return dirSize >= size ? dirSize - size : 1000 + size - dirSize;
	}

	// Each theme's folders in the order they are asked for a size; sorted
	// once per size.
	const std::vector<std::vector<const Entry*>>& Order(int size)
	{
		// A finished order is not empty, since each theme adds a list even when it has no folders.
		// The stored pointers stay valid because mFolders does not change after construction.
		std::vector<std::vector<const Entry*>>& order = mOrders[size];
		if (!order.empty())
			return order;
		size_t begin = 0;
		for (size_t end : mThemeEnds) {
			std::vector<const Entry*>& sorted = order.emplace_back();
			for (size_t at = begin; at < end; at++)
				sorted.push_back(&mFolders[at]);
			// The stable sort leaves folders of equal rank in index order, and the user's base
			// before the shared ones.
			std::stable_sort(sorted.begin(), sorted.end(), [size](const Entry* a, const Entry* b) {
				return Rank(a->size, size) < Rank(b->size, size);
			});
			begin = end;
		}
		return order;
	}

	// The folders of every theme in turn, each theme's in the order of its
	// index, each folder once per base; where each theme's end.
	std::vector<Entry> mFolders;
	std::vector<size_t> mThemeEnds;
	std::vector<std::unique_ptr<Folder>> mPixmaps;
	std::map<int, std::vector<std::vector<const Entry*>>> mOrders;
};

// Icons repeat across a million files: each name and size is read once.
class IconCache {
public:
	// The icon as 8-bit palette indices, or an empty vector.
	std::vector<uint8> Icon(const std::string& name, int size)
	{
		// Held during the search and the load as well: it guards mOrders inside Theme, and a
		// second thread asking for the same icon waits and then finds it in the cache.
		std::lock_guard<std::mutex> guard(mLock);
		auto key = std::make_pair(name, size);
		auto found = mIcons.find(key);
		if (found != mIcons.end())
			return found->second;
		std::vector<uint8> pixels = Load(mTheme.Find(name, size), size);
		// An empty result is stored too, so a name without a picture is searched only once per
		// size.
		mIcons[key] = pixels;
		return pixels;
	}

private:
	static std::vector<uint8> Load(const std::string& file, int size)
	{
		if (file.empty())
			return {};
		QFile picture(QString::fromStdString(file));
		QImage image = picture.open(QIODevice::ReadOnly) ? bitmap_private::read_image(&picture)
			: QImage();
		if (image.isNull())
			return {};
		image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
			.convertToFormat(QImage::Format_ARGB32);
		// Starting from the transparent index leaves the margins see-through. A 64x32 picture at
		// size 32 shrinks to 32x16 and is centred with left 0 and top 8.
		std::vector<uint8> pixels(static_cast<size_t>(size * size), B_TRANSPARENT_MAGIC_CMAP8);
		int left = (size - image.width()) / 2, top = (size - image.height()) / 2;
		for (int y = 0; y < image.height(); y++) {
			for (int x = 0; x < image.width(); x++) {
				QRgb pixel = image.pixel(x, y);
				// A palette index has no partial opacity, so a pixel is either drawn, from alpha
				// 128 up, or left transparent.
				if (qAlpha(pixel) >= 128)
					pixels[static_cast<size_t>((top + y) * size + left + x)] = index_for_color(
						static_cast<uint8>(qRed(pixel)), static_cast<uint8>(qGreen(pixel)),
						static_cast<uint8>(qBlue(pixel)));
			}
		}
		return pixels;
	}

	std::mutex mLock;
	Theme mTheme;
	std::map<std::pair<std::string, int>, std::vector<uint8>> mIcons;
};

IconCache& Cache()
{
	// Built by the first caller; the language makes other threads wait until it is complete.
	static IconCache cache;
	return cache;
}

}  // namespace

status_t IconTheme::FillIcon(const std::vector<std::string>& names, BBitmap* icon,
	icon_size which)
{
	int size = static_cast<int>(which);
	// The integer width is one less than the number of pixels: a 32-pixel icon reports 31.
	if (icon == nullptr || icon->InitCheck() != B_OK || icon->ColorSpace() != B_CMAP8
		|| icon->Bounds().IntegerWidth() + 1 != size || icon->Bounds().IntegerHeight() + 1 != size)
		return B_BAD_VALUE;
	for (const std::string& name : names) {
		std::vector<uint8> pixels = Cache().Icon(name, size);
		if (pixels.empty())
			continue;
		uint8* bits = static_cast<uint8*>(icon->Bits());
		// The cached rows are packed, but rows of the bitmap may be padded, so each is copied to
		// its own offset.
		for (int y = 0; y < size; y++)
			std::copy_n(pixels.data() + y * size, size, bits + y * icon->BytesPerRow());
		return B_OK;
	}
	return B_ERROR;
}

std::vector<std::string> IconTheme::NamesForType(const char* type)
{
	std::vector<std::string> names;
	if (!BMimeType::IsValid(type))
		return names;
	std::string text = type;
	// A prefix test; the executable icon goes first because FillIcon takes the first name that has
	// a picture.
	if (text.rfind(B_APP_MIME_TYPE, 0) == 0)
		names.push_back("application-x-executable");
	QMimeType known = QMimeDatabase().mimeTypeForName(QString::fromStdString(text));
	if (known.isValid()) {
		names.push_back(known.iconName().toStdString());
		names.push_back(known.genericIconName().toStdString());
	}
	std::string dashed = text;
	std::replace(dashed.begin(), dashed.end(), '/', '-');
	names.push_back(dashed);
	// "image/png" ends its list with "image-png" and "image-x-generic".
	names.push_back(text.substr(0, text.find('/')) + "-x-generic");
	return names;
}

bool IconTheme::IsInstalled(const char* name)
{
	const auto hasPicture = [name](const std::string& folder) {
		struct stat status;
		for (const char* suffix : {".png", ".svg", ".xpm"}) {
			if (stat((folder + name + suffix).c_str(), &status) == 0)
				return true;
		}
		return false;
	};
	for (const std::string& base : IconBases()) {
		const std::string theme = base + "/hicolor/";
		DIR* sizes = opendir(theme.c_str());
		if (sizes == nullptr)
			continue;
		bool found = false;
		// Once a picture is found the condition yields null without another read, so both outcomes
		// reach closedir. Names with a leading dot, "." and ".." among them, are skipped.
		while (const struct dirent* size = found ? nullptr : readdir(sizes))
			found = size->d_name[0] != '.' && hasPicture(theme + size->d_name + "/apps/");
		closedir(sizes);
		if (found)
			return true;
	}
	return false;
}
