#include "i18n/translate.h"

#include <algorithm>
#include <array>

#include "platform/platform.h"

namespace ov {
namespace {

// The Spanish texts, listed by English key in dictionary order for reading;
// sorted by bytes below for the lookup.
constexpr auto kRows = std::to_array<Translation>({
    {"A quote isn't closed.", "Una comilla no está cerrada."},
    {"App", "Aplicación"},
    {"App details", "Detalles de la aplicación"},
    {"Appearance", "Apariencia"},
    {"Apps are placed inside this folder.", "Las aplicaciones se colocan dentro de esta carpeta."},
    {"Apps you hid", "Aplicaciones que ocultaste"},
    {"Ask for permission once when updating all apps",
     "Pedir permiso una sola vez al actualizar todas las aplicaciones"},
    {"Author", "Autor"},
    {"Automatic", "Automático"},
    {"Automatically download and install updates",
     "Descargar e instalar actualizaciones automáticamente"},
    {"Available to install", "Disponible para instalar"},
    {"by {name}", "por {name}"},
    {"Cancel", "Cancelar"},
    {"Catalog", "Catálogo"},
    {"Check for updates", "Buscar actualizaciones"},
    {"Checked {ago} · using {sources}", "Comprobado {ago} · con {sources}"},
    {"Checking for updates…", "Buscando actualizaciones…"},
    {"Click to reverse the order", "Haz clic para invertir el orden"},
    {"Click to sort by this column", "Haz clic para ordenar por esta columna"},
    {"Clear the search", "Borrar la búsqueda"},
    {"Close", "Cerrar"},
    {"Close (Esc)", "Cerrar (Esc)"},
    {"Coming soon", "Próximamente"},
    {"Community", "Comunidad"},
    {"Couldn't change the login item: {e}", "No se pudo cambiar el inicio de sesión: {e}"},
    {"Dark", "Oscuro"},
    {"Default install folder", "Carpeta de instalación predeterminada"},
    {"Downloading {done} of {total}", "Descargando {done} de {total}"},
    {"Downloading…", "Descargando…"},
    {"Edit the catalog to list your own apps, then check for updates.",
     "Edita el catálogo para añadir tus propias aplicaciones y luego busca actualizaciones."},
    {"Every 4 hours", "Cada 4 horas"},
    {"Every day", "Cada día"},
    {"Every hour", "Cada hora"},
    {"Example app: installs are simulated until the catalog gives a download.",
     "Aplicación de ejemplo: las instalaciones son simuladas hasta que el catálogo "
     "indique una descarga."},
    {"Features", "Funciones"},
    {"Flags added each time the app is opened",
     "Opciones que se añaden cada vez que se abre la aplicación"},
    {"Frequently used", "Más usadas"},
    {"Hidden Apps", "Aplicaciones ocultas"},
    {"Hide App", "Ocultar aplicación"},
    {"Hide community apps", "Ocultar aplicaciones de la comunidad"},
    {"Include pre-releases (betas and release candidates)",
     "Incluir versiones preliminares (betas y versiones candidatas)"},
    {"Install", "Instalar"},
    {"Install cancelled. The download is kept for the next try.",
     "Instalación cancelada. La descarga se guarda para el próximo intento."},
    {"Install failed: {e}", "La instalación falló: {e}"},
    {"Install folder", "Carpeta de instalación"},
    {"Install new apps as", "Instalar las aplicaciones nuevas como"},
    {"Install version {version}", "Instalar la versión {version}"},
    {"Installed", "Instalada"},
    {"Installed · up to date", "Instalada · al día"},
    {"installed: {name} {v}", "instalada: {name} {v}"},
    {"Installer (.msi)", "Instalador (.msi)"},
    {"Installing…", "Instalando…"},
    {"just now", "justo ahora"},
    {"Keep running when the window is closed", "Seguir en ejecución al cerrar la ventana"},
    {"Language", "Idioma"},
    {"Launch options…", "Opciones de inicio…"},
    {"Launcher version", "Versión del lanzador"},
    {"Light", "Claro"},
    {"Match system", "Igual que el sistema"},
    {"Maximize", "Maximizar"},
    {"Minimize", "Minimizar"},
    {"More actions for {name}", "Más acciones para {name}"},
    {"Move down", "Bajar"},
    {"Move up", "Subir"},
    {"Name (A–Z)", "Nombre (A–Z)"},
    {"Name (Z–A)", "Nombre (Z–A)"},
    {"New installs use this folder. Updates stay in their current location.",
     "Las nuevas instalaciones usan esta carpeta. Las actualizaciones se quedan en "
     "su ubicación actual."},
    {"Next app", "Aplicación siguiente"},
    {"Nightly", "Nightly"},
    {"No apps match", "Ninguna aplicación coincide"},
    {"No notes were published with this release.", "No se publicaron notas con esta versión."},
    {"None", "Ninguna"},
    {"Not checked yet", "Aún no comprobado"},
    {"Notify me when an installed app has an update",
     "Avisarme cuando una aplicación instalada tenga una actualización"},
    {"Only when I ask", "Solo cuando lo pida"},
    {"More apps", "Más aplicaciones"},
    {"Open", "Abrir"},
    {"Open catalog file", "Abrir el archivo del catálogo"},
    {"Pictures", "Imágenes"},
    {"Pin to top", "Fijar arriba"},
    {"Platforms", "Plataformas"},
    {"Portable (.zip)", "Portátil (.zip)"},
    {"Previous app", "Aplicación anterior"},
    {"Recently updated", "Actualizadas recientemente"},
    {"Reinstall", "Reinstalar"},
    {"Previous apps", "Aplicaciones anteriores"},
    {"Released", "Publicada"},
    {"Released {date}", "Publicada el {date}"},
    {"Releases", "Versiones"},
    {"Removing…", "Quitando…"},
    {"Restore", "Restaurar"},
    {"Running in the background", "En segundo plano"},
    {"Save", "Guardar"},
    {"Search apps", "Buscar aplicaciones"},
    {"Separate flags with spaces. Quote a value that has spaces in it.",
     "Separa las opciones con espacios. Pon entre comillas un valor que contenga espacios."},
    {"Settings", "Ajustes"},
    {"Show apps as a table", "Mostrar las aplicaciones en una tabla"},
    {"Show apps as cards", "Mostrar las aplicaciones como tarjetas"},
    {"Show as list", "Ver como lista"},
    {"Sort", "Ordenar"},
    {"Stable", "Estable"},
    {"Start Suite OV when I log in", "Iniciar Suite OV al iniciar sesión"},
    {"Status", "Estado"},
    {"Suite", "Suite"},
    {"Suite order", "Orden de la suite"},
    {"System default", "Predeterminada del sistema"},
    {"The app will be removed. Your documents and settings stay.",
     "Se quitará la aplicación. Tus documentos y ajustes se conservan."},
    {"The catalog couldn't be read: {e}", "No se pudo leer el catálogo: {e}"},
    {"the local catalog", "el catálogo local"},
    {"Unhide App", "Mostrar aplicación"},
    {"Uninstall", "Desinstalar"},
    {"Uninstall {name}?", "¿Desinstalar {name}?"},
    {"Uninstall…", "Desinstalar…"},
    {"Unpin", "Dejar de fijar"},
    {"Update", "Actualizar"},
    {"Update 1 app", "Actualizar 1 app"},
    {"Update all ({count})", "Actualizar todas ({count})"},
    {"Update available", "Actualización disponible"},
    {"Update cancelled", "Actualización cancelada"},
    {"Update to {v}", "Actualizar a {v}"},
    {"Updated {date}", "Actualizada {date}"},
    {"Updates", "Actualizaciones"},
    {"Updates always use the format an app was installed with.",
     "Las actualizaciones siempre usan el formato con el que se instaló la aplicación."},
    {"Updating…", "Actualizando…"},
    {"Use default", "Usar la predeterminada"},
    {"Verifying checksum…", "Verificando suma de comprobación…"},
    {"Version", "Versión"},
    {"Version pinned to {version}. Click to unlock.",
     "Versión fijada en {version}. Haz clic para desbloquear."},
    {"Waiting for other installs…", "Esperando a otras instalaciones…"},
    {"Website", "Sitio web"},
    {"Windows will remove it like any installed program. Your documents and settings stay.",
     "Windows la quitará como a cualquier programa instalado. Tus documentos "
     "y ajustes se conservan."},
    {"yesterday", "ayer"},
    {"Your files may not open in older versions.",
     "Puede que tus archivos no se abran en versiones anteriores."},
    {"{count} updates are available", "Hay {count} actualizaciones disponibles"},
    {"{name} couldn't be opened: {e}", "{name} no se pudo abrir: {e}"},
    {"{name} is an example app: there is nothing to open yet.",
     "{name} es una aplicación de ejemplo: todavía no hay nada que abrir."},
    {"{name} launch options", "Opciones de inicio de {name}"},
    {"{name} updated to {v}", "{name} actualizada a {v}"},
    {"{name} was opened", "{name} se abrió"},
    {"{name} was uninstalled", "{name} se desinstaló"},
    {"{name} wasn't opened: a quote in its launch options isn't closed.",
     "{name} no se abrió: una comilla de sus opciones de inicio no está cerrada."},
    {"{name} {v} is available", "{name} {v} está disponible"},
    {"{n} days ago", "hace {n} días"},
    {"{n} h ago", "hace {n} h"},
    {"{n} min ago", "hace {n} min"},
    {"{version} (latest release)", "{version} (última versión)"},
});

constexpr bool key_less(const Translation& a, const Translation& b) {
    return a.english < b.english;
}

constexpr auto kTable = [] {
    auto table = kRows;
    std::sort(table.begin(), table.end(), key_less);
    return table;
}();

constexpr bool keys_strictly_increase() {
    for (std::size_t i = 1; i < kTable.size(); ++i) {
        if (!(kTable[i - 1].english < kTable[i].english)) return false;
    }
    return true;
}
static_assert(keys_strictly_increase(), "translation keys must be unique");

}  // namespace

bool resolve(Language language) {
    switch (language) {
        case Language::Spanish:
            return true;
        case Language::English:
            return false;
        case Language::Auto:
            break;
    }
    return platform::ui_primary_language() == platform::kPrimaryLanguageSpanish;
}

std::string_view tr(bool spanish, std::string_view key) {
    if (!spanish) return key;
    const auto it = std::lower_bound(
        kTable.begin(), kTable.end(), key,
        [](const Translation& row, std::string_view k) { return row.english < k; });
    return it != kTable.end() && it->english == key ? it->spanish : key;
}

std::span<const Translation> translation_table() { return kTable; }

std::string fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    for (std::size_t open; (open = text.find('{', i)) != std::string_view::npos;) {
        out.append(text.substr(i, open - i));
        const std::string_view rest = text.substr(open + 1);
        const auto match = std::find_if(values.begin(), values.end(), [rest](const auto& value) {
            return rest.starts_with(value.first) && rest.substr(value.first.size()).starts_with('}');
        });
        if (match == values.end()) {
            out.push_back('{');
            i = open + 1;
        } else {
            out.append(match->second);
            i = open + 1 + match->first.size() + 1;
        }
    }
    out.append(text.substr(i));
    return out;
}

}  // namespace ov
