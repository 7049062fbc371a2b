// English and Spanish: the table of Spanish texts by English key, its order checked
// at compile time, the lookup, and placeholders filled in.
//
// Index, in file order (search for "[SECTION]"):
//   The table
//   Its order
//   Lookup and placeholders

#include "i18n/translate.h"

#include <algorithm>
#include <array>

#include "platform/environment.h"

namespace ov {
namespace {

// [SECTION] The table

// The Spanish texts, in the byte order of their English keys (capitals before small
// letters): the order the binary search in `tr` relies on, checked below.
constexpr auto kTable = std::to_array<Translation>({
    {"A quote isn't closed.", "Una comilla no está cerrada."},
    {"App", "Aplicación"},
    {"App details", "Detalles de la aplicación"},
    {"Appearance", "Apariencia"},
    {"Apps", "Aplicaciones"},
    {"Apps are placed inside this folder.", "Las aplicaciones se colocan dentro de esta carpeta."},
    {"Apps you hid", "Aplicaciones que ocultaste"},
    {"Ask for permission once when updating all apps",
     "Pedir permiso una sola vez al actualizar todas las aplicaciones"},
    {"Author", "Autor"},
    {"Automatic", "Automático"},
    {"Automatically download and install updates", "Descargar e instalar actualizaciones automáticamente"},
    {"Available to install", "Disponible para instalar"},
    {"Cancel", "Cancelar"},
    {"Catalog", "Catálogo"},
    {"Check for updates", "Buscar actualizaciones"},
    {"Checked {ago} · using {sources}", "Comprobado {ago} · con {sources}"},
    {"Checking for updates…", "Buscando actualizaciones…"},
    {"Clear the search", "Borrar la búsqueda"},
    {"Click to reverse the order", "Haz clic para invertir el orden"},
    {"Click to sort by this column", "Haz clic para ordenar por esta columna"},
    {"Close", "Cerrar"},
    {"Close (Esc)", "Cerrar (Esc)"},
    {"Coming soon", "Próximamente"},
    {"Community", "Comunidad"},
    {"Couldn't change the login item: {e}", "No se pudo cambiar el inicio de sesión: {e}"},
    {"Couldn't open the catalog in an editor: {e}. Open {file} yourself.",
     "No se pudo abrir el catálogo en un editor: {e}. Abre {file} tú mismo."},
    {"Couldn't open the web page: {e}. Open {url} in your browser.",
     "No se pudo abrir la página web: {e}. Abre {url} en tu navegador."},
    {"Couldn't save {file}; your change is kept and saved again in a few seconds. If this repeats, close "
     "programs that may hold the file (a sync tool, an antivirus) or check the folder's permissions.",
     "No se pudo guardar {file}; tu cambio se conserva y se guardará de nuevo en unos segundos. Si se repite, "
     "cierra los programas que puedan tener el archivo abierto (sincronización, antivirus) o revisa los permisos "
     "de la carpeta."},
    {"Couldn't start Windows Installer to remove {name}: {e}. Remove it from the system's list of programs.",
     "No se pudo iniciar Windows Installer para quitar {name}: {e}. Quítala desde la lista de programas del "
     "sistema."},
    {"Couldn't update the catalog: {e}", "No se pudo actualizar el catálogo: {e}"},
    {"Dark", "Oscuro"},
    {"Default install folder", "Carpeta de instalación predeterminada"},
    {"Device or resource busy", "Dispositivo o recurso ocupado"},
    {"Directory not empty", "El directorio no está vacío"},
    {"Disk quota exceeded", "Se superó la cuota de disco"},
    {"Downloading {done} of {total}", "Descargando {done} de {total}"},
    {"Downloading…", "Descargando…"},
    {"Edit the catalog to list your own apps, then check for updates.",
     "Edita el catálogo para añadir tus propias aplicaciones y luego busca actualizaciones."},
    {"Enter a full folder path, such as {example}.", "Escribe la ruta completa de una carpeta, por ejemplo {example}."},
    {"Every 4 hours", "Cada 4 horas"},
    {"Every day", "Cada día"},
    {"Every hour", "Cada hora"},
    {"Example app: installs are simulated until the catalog gives a download.",
     "Aplicación de ejemplo: las instalaciones son simuladas hasta que el catálogo "
     "indique una descarga."},
    {"Features", "Funciones"},
    {"Feed expired", "Fuente caducada"},
    {"File exists", "El archivo ya existe"},
    {"File name too long", "Nombre de archivo demasiado largo"},
    {"Flags added each time the app is opened", "Opciones que se añaden cada vez que se abre la aplicación"},
    {"Frequently used", "Más usadas"},
    {"Hidden Apps", "Aplicaciones ocultas"},
    {"Hide App", "Ocultar aplicación"},
    {"Hide community apps", "Ocultar aplicaciones de la comunidad"},
    {"Include pre-releases (betas and release candidates)",
     "Incluir versiones preliminares (betas y versiones candidatas)"},
    {"Input/output error", "Error de entrada/salida"},
    {"Install", "Instalar"},
    {"Install cancelled. The download is kept for the next try.",
     "Instalación cancelada. La descarga se guarda para el próximo intento."},
    {"Install failed: {e}", "La instalación falló: {e}"},
    {"Install folder", "Carpeta de instalación"},
    {"Install new apps as", "Instalar las aplicaciones nuevas como"},
    {"Install version {version}", "Instalar la versión {version}"},
    {"Installed", "Instalada"},
    {"Installed apps still open as usual.", "Las aplicaciones instaladas se abren como siempre."},
    {"Installed · up to date", "Instalada · al día"},
    {"Installer (.msi)", "Instalador (.msi)"},
    {"Installer packages (.msi) need Windows; here apps are installed portable.",
     "Los paquetes de instalador (.msi) necesitan Windows; aquí las aplicaciones se instalan en modo portátil."},
    {"Installing…", "Instalando…"},
    {"Is a directory", "Es un directorio"},
    {"Keep running when the window is closed", "Seguir en ejecución al cerrar la ventana"},
    {"Language", "Idioma"},
    {"Launch options…", "Opciones de inicio…"},
    {"Launcher version", "Versión del lanzador"},
    {"Light", "Claro"},
    {"Match system", "Igual que el sistema"},
    {"Maximize", "Maximizar"},
    {"Minimize", "Minimizar"},
    {"More actions for {name}", "Más acciones para {name}"},
    {"More apps", "Más aplicaciones"},
    {"Move down", "Bajar"},
    {"Move up", "Subir"},
    {"Name (A–Z)", "Nombre (A–Z)"},
    {"Name (Z–A)", "Nombre (Z–A)"},
    {"New installs use this folder. Updates stay in their current location.",
     "Las nuevas instalaciones usan esta carpeta. Las actualizaciones se quedan en "
     "su ubicación actual."},
    {"Next app", "Aplicación siguiente"},
    {"Next picture", "Imagen siguiente"},
    {"Nightly", "Nightly"},
    {"No apps match", "Ninguna aplicación coincide"},
    {"No notes were published with this release.", "No se publicaron notas con esta versión."},
    {"No space left on device", "No queda espacio en el dispositivo"},
    {"No such file or directory", "No existe el archivo o el directorio"},
    {"None", "Ninguna"},
    {"Not a directory", "No es un directorio"},
    {"Not checked yet", "Aún no comprobado"},
    {"Notify me when an installed app has an update",
     "Avisarme cuando una aplicación instalada tenga una actualización"},
    {"Only when I ask", "Solo cuando lo pida"},
    {"Open", "Abrir"},
    {"Open catalog file", "Abrir el archivo del catálogo"},
    {"Operation not permitted", "Operación no permitida"},
    {"Paused: feed out of date", "En pausa: fuente caducada"},
    {"Permission denied", "Permiso denegado"},
    {"Pictures", "Imágenes"},
    {"Pin to top", "Fijar arriba"},
    {"Platforms", "Plataformas"},
    {"Portable (.zip)", "Portátil (.zip)"},
    {"Previous app", "Aplicación anterior"},
    {"Previous apps", "Aplicaciones anteriores"},
    {"Previous picture", "Imagen anterior"},
    {"Read-only file system", "Sistema de archivos de solo lectura"},
    {"Recently updated", "Actualizadas recientemente"},
    {"Reinstall", "Reinstalar"},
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
    {"Show Suite OV", "Mostrar Suite OV"},
    {"Show apps as a table", "Mostrar las aplicaciones en una tabla"},
    {"Show apps as cards", "Mostrar las aplicaciones como tarjetas"},
    {"Show as list", "Ver como lista"},
    {"Showing the built-in apps. Fix the file, then check for updates.",
     "Se muestran las aplicaciones integradas. Corrige el archivo y busca actualizaciones."},
    {"Sort", "Ordenar"},
    {"Stable", "Estable"},
    {"Start Suite OV when I log in", "Iniciar Suite OV al iniciar sesión"},
    {"Status", "Estado"},
    {"Suite", "Suite"},
    {"Suite OV cannot open its window", "Suite OV no puede abrir su ventana"},
    {"Suite OV is already running for this user; switch to its window, or close it and start Suite OV again.",
     "Suite OV ya se está ejecutando para este usuario; cambia a su ventana, o ciérrala y vuelve a iniciar "
     "Suite OV."},
    {"Suite OV needs OpenGL 3.0, which this computer's graphics driver does not offer. Install or update the "
     "graphics driver, or start Suite OV on the computer itself rather than through a remote session.",
     "Suite OV necesita OpenGL 3.0, que el controlador gráfico de este equipo no ofrece. Instala o actualiza el "
     "controlador gráfico, o inicia Suite OV en el propio equipo en lugar de en una sesión remota."},
    {"Suite order", "Orden de la suite"},
    {"System default", "Predeterminada del sistema"},
    {"Text file busy", "Archivo de texto ocupado"},
    {"The app will be removed. Your documents and settings stay.",
     "Se quitará la aplicación. Tus documentos y ajustes se conservan."},
    {"The catalog couldn't be read: {e}", "No se pudo leer el catálogo: {e}"},
    {"The feed of {host} went out of date {ago}; updates from it are paused until its publisher renews it.",
     "La fuente de {host} caducó {ago}; sus actualizaciones quedan en pausa hasta que quien la publica la "
     "renueve."},
    {"Too many open files", "Demasiados archivos abiertos"},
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
    {"Version pinned to {version}. Click to unlock.", "Versión fijada en {version}. Haz clic para desbloquear."},
    {"Waiting for other installs…", "Esperando a otras instalaciones…"},
    {"Website", "Sitio web"},
    {"Windows has no {program} in {folder}; it comes with Windows 10 version 1803 and later: update Windows, then "
     "try again",
     "Windows no tiene {program} en {folder}; viene con Windows 10 versión 1803 y posteriores: actualiza "
     "Windows y vuelve a intentarlo"},
    {"Windows will remove it like any installed program. Your documents and settings stay.",
     "Windows la quitará como a cualquier programa instalado. Tus documentos "
     "y ajustes se conservan."},
    {"You declined the administrator prompt, so {name} was not installed.",
     "Rechazaste la solicitud de administrador, así que {name} no se instaló."},
    {"Your files may not open in older versions.", "Puede que tus archivos no se abran en versiones anteriores."},
    {"an earlier catalog update is still running; it is tried again at the next check",
     "una actualización anterior del catálogo sigue en curso; se volverá a intentar en la próxima comprobación"},
    {"an earlier download of this file is still running (a launcher that was closed during a download leaves "
     "it running until it ends); try again in a few minutes",
     "una descarga anterior de este archivo sigue en curso (un lanzador cerrado durante una descarga la deja en "
     "curso hasta que termina); vuelve a intentarlo en unos minutos"},
    {"an earlier update left files in {folder} that may be your only copy; move what you need out of it, delete "
     "it, then try again",
     "una actualización anterior dejó archivos en {folder} que pueden ser tu única copia; saca lo que necesites, "
     "borra la carpeta y vuelve a intentarlo"},
    {"another installation is in progress; wait for it to finish, then try again",
     "hay otra instalación en curso; espera a que termine y vuelve a intentarlo"},
    {"by {name}", "por {name}"},
    {"cannot replace {folder}; close the app if it is running, then try again",
     "no se puede reemplazar {folder}; cierra la aplicación si está abierta y vuelve a intentarlo"},
    {"cannot write to {folder}; free some space or check its permissions, then try again",
     "no se puede escribir en {folder}; libera espacio o revisa sus permisos y vuelve a intentarlo"},
    {"every folder name for the app in {folder} is taken; choose another install folder in the settings",
     "todos los nombres de carpeta para la aplicación en {folder} están ocupados; elige otra carpeta de "
     "instalación en los ajustes"},
    {"every key catalog.toml pins for the feed has been revoked by its publisher; ask the publisher for the new "
     "public key",
     "quien publica la fuente ha revocado todas las claves que catalog.toml fija para ella; pídele la nueva "
     "clave pública"},
    {"exit code: {n}", "código de salida: {n}"},
    {"installed: {name} {v}", "instalada: {name} {v}"},
    {"is a directory", "es un directorio"},
    {"just now", "justo ahora"},
    {"no secure connection could be made to the feed's server; check the feed's url and the computer's date",
     "no se pudo establecer una conexión segura con el servidor de la fuente; revisa la url de la fuente y la "
     "fecha del equipo"},
    {"no secure connection could be made; check the download address and the computer's date",
     "no se pudo establecer una conexión segura; revisa la dirección de descarga y la fecha del equipo"},
    {"signal: {n}", "señal: {n}"},
    {"the archive could not be unpacked; it was deleted and will be downloaded again on the next try",
     "no se pudo descomprimir el archivo; se eliminó y se volverá a descargar en el próximo intento"},
    {"the archive holds {entry}, which is not a plain file or folder or points outside the app's folder; it was "
     "deleted and nothing was unpacked. Tell the app's publisher",
     "el archivo comprimido contiene {entry}, que no es un archivo ni una carpeta normal o apunta fuera de la "
     "carpeta de la aplicación; se borró y no se descomprimió nada. Avisa a quien publica la aplicación"},
    {"the archive would unpack to {size}, but the install folder's drive has {free} free; free some space, then "
     "try again",
     "el archivo ocuparía {size} al descomprimirlo, pero la unidad de la carpeta de instalación tiene {free} "
     "libres; libera espacio y vuelve a intentarlo"},
    {"the archive would unpack to {size}, more than {limit}; check the release in the catalog",
     "el archivo ocuparía {size} al descomprimirlo, más de {limit}; revisa la versión en el catálogo"},
    {"the archive's contents could not be read; it was deleted and will be downloaded again on the next try",
     "no se pudo leer el contenido del archivo; se eliminó y se volverá a descargar en el próximo intento"},
    {"the connection timed out; check the connection and try again",
     "se agotó el tiempo de espera de la conexión; revisa la conexión y vuelve a intentarlo"},
    {"the download address is not an http or https address; check it in the catalog",
     "la dirección de descarga no es una dirección http o https; revísala en el catálogo"},
    {"the download address is not valid; check it in the catalog",
     "la dirección de descarga no es válida; revísala en el catálogo"},
    {"the download address redirects to an address that is neither http nor https; check the download address in "
     "the catalog",
     "la dirección de descarga redirige a una dirección que no es http ni https; revisa la dirección de descarga "
     "en el catálogo"},
    {"the download address redirects to an address that is not https, which a release without a sha256 may not "
     "use; check the download address in the catalog",
     "la dirección de descarga redirige a una dirección que no es https, y una versión sin sha256 no puede "
     "usarla; revisa la dirección de descarga en el catálogo"},
    {"the download comes over plain http and the catalog gives no sha256 for it; add the release's sha256 to "
     "install it",
     "la descarga llega por http sin cifrar y el catálogo no indica su sha256; añade el sha256 de la versión "
     "para instalarla"},
    {"the download does not match its sha256 checksum; it was deleted and will be downloaded again on the next "
     "try",
     "la descarga no coincide con su suma sha256; se eliminó y se volverá a descargar en el próximo intento"},
    {"the download failed; try again later", "la descarga falló; vuelve a intentarlo más tarde"},
    {"the download grew past {size}, far beyond the size the catalog gives; it was deleted. Check the release "
     "in the catalog",
     "la descarga superó {size}, mucho más que el tamaño que indica el catálogo; se eliminó. Revisa la versión "
     "en el catálogo"},
    {"the download is not a zip archive, though its name ends in .zip; it was deleted. Check the release in the "
     "catalog",
     "la descarga no es un archivo zip, aunque su nombre termina en .zip; se borró. Revisa la versión en el "
     "catálogo"},
    {"the download nearly stopped for {seconds} seconds; try again later to continue it",
     "la descarga casi se detuvo durante {seconds} segundos; vuelve a intentarlo más tarde para continuarla"},
    {"the download stayed slower than {rate} per second for {seconds} seconds; try again later to continue it",
     "la descarga fue más lenta que {rate} por segundo durante {seconds} segundos; vuelve a intentarlo más tarde "
     "para continuarla"},
    {"the download was interrupted; try again to continue it",
     "la descarga se interrumpió; vuelve a intentarlo para continuarla"},
    {"the downloaded installer could not be started; try again",
     "no se pudo iniciar el instalador descargado; vuelve a intentarlo"},
    {"the feed does not match its signature, so it was not used; try again later or tell the feed's publisher",
     "la fuente no coincide con su firma, así que no se usó; vuelve a intentarlo más tarde o avisa al editor de "
     "la fuente"},
    {"the feed does not name its own address (feed_url), so it could be another catalog; tell the feed's "
     "publisher",
     "la fuente no indica su propia dirección (feed_url), así que podría ser otro catálogo; avisa a quien "
     "publica la fuente"},
    {"the feed gives {name} {v} without both sha256 and size, so its download could not be checked; tell the "
     "feed's publisher",
     "la fuente da {name} {v} sin sha256 y size a la vez, así que su descarga no se podría comprobar; avisa a "
     "quien publica la fuente"},
    {"the feed has no expires time at its top, so a stale copy could be served for ever; tell the feed's "
     "publisher to add published and expires",
     "la fuente no tiene una hora expires al principio, así que una copia vieja podría servirse para siempre; "
     "pide a quien publica la fuente que añada published y expires"},
    {"the feed has no published time at its top; tell the feed's publisher to add published and expires",
     "la fuente no tiene una hora published al principio; pide a quien publica la fuente que añada published y "
     "expires"},
    {"the feed has no whole-number serial at its top; tell the feed's publisher",
     "la fuente no tiene un serial entero al principio; avisa al editor de la fuente"},
    {"the feed is not UTF-8 text; tell the feed's publisher",
     "la fuente no es texto UTF-8; avisa al editor de la fuente"},
    {"the feed is not a valid catalog; tell the feed's publisher",
     "la fuente no es un catálogo válido; avisa al editor de la fuente"},
    {"the feed is signed with a key that its publisher has revoked, so it was not used; tell the feed's publisher",
     "la fuente está firmada con una clave que quien la publica ha revocado, así que no se usó; avisa a quien "
     "publica la fuente"},
    {"the feed is signed with another key than the public_key in catalog.toml; check the key with the feed's "
     "publisher",
     "la fuente está firmada con otra clave que la public_key de catalog.toml; comprueba la clave con el editor "
     "de la fuente"},
    {"the feed names {url} as its address, not the url in catalog.toml, so another catalog was not taken in its "
     "place; check the feed's url with its publisher",
     "la fuente indica {url} como su dirección, no la url de catalog.toml, así que no se tomó otro catálogo en "
     "su lugar; comprueba la url de la fuente con quien la publica"},
    {"the feed of {host}, published {ago}", "la fuente de {host}, publicada {ago}"},
    {"the feed says it was published on {date}, which has not come yet by this computer's clock; check the "
     "computer's date, or tell the feed's publisher",
     "la fuente dice que se publicó el {date}, que según el reloj de este equipo aún no ha llegado; revisa la "
     "fecha del equipo o avisa a quien publica la fuente"},
    {"the feed's download was interrupted or nearly stopped; it is tried again at the next check",
     "la descarga de la fuente se interrumpió o casi se detuvo; se volverá a intentar en la próxima comprobación"},
    {"the feed's public_key in catalog.toml is not a minisign public key; copy the key line of the publisher's "
     ".pub file",
     "la public_key de la fuente en catalog.toml no es una clave pública de minisign; copia la línea de la clave "
     "del archivo .pub del editor"},
    {"the feed's serial {serial} is not above {last}, the last one taken, so this older or replayed catalog was "
     "not used",
     "el serial {serial} de la fuente no es mayor que {last}, el último aceptado, así que no se usó este catálogo "
     "antiguo o repetido"},
    {"the feed's serial {serial} is too far above {last}, the last one taken, so it was not used; tell the "
     "feed's publisher",
     "el serial {serial} de la fuente está demasiado por encima de {last}, el último aceptado, así que no se "
     "usó; avisa a quien publica la fuente"},
    {"the feed's server answered with headers too large to accept; check the feed's url in catalog.toml",
     "el servidor del feed respondió con encabezados demasiado grandes para aceptarlos; revisa la url del feed en "
     "catalog.toml"},
    {"the feed's server answered {status}; check the feed's url in catalog.toml",
     "el servidor de la fuente respondió {status}; revisa la url de la fuente en catalog.toml"},
    {"the feed's server could not be found; check the connection and the feed's url in catalog.toml",
     "no se encontró el servidor de la fuente; revisa la conexión y la url de la fuente en catalog.toml"},
    {"the feed's server has no signature (.minisig) for it; tell the feed's publisher",
     "el servidor de la fuente no tiene su firma (.minisig); avisa al editor de la fuente"},
    {"the feed's server redirected too many times; check the feed's url in catalog.toml",
     "el servidor de la fuente redirigió demasiadas veces; revisa la url de la fuente en catalog.toml"},
    {"the feed's server sent more than {size}, far more than a catalog holds; check the feed's url in catalog.toml",
     "el servidor de la fuente envió más de {size}, mucho más de lo que ocupa un catálogo; revisa la url de la "
     "fuente en catalog.toml"},
    {"the feed's server took more than {seconds} seconds to send it; it is tried again at the next check",
     "el servidor del feed tardó más de {seconds} segundos en enviarlo; se vuelve a intentar en la próxima "
     "comprobación"},
    {"the feed's signature file is not a minisign signature; tell the feed's publisher",
     "el archivo de firma de la fuente no es una firma de minisign; avisa al editor de la fuente"},
    {"the feed's url in catalog.toml does not start with https://; give the publisher's https address",
     "la url de la fuente en catalog.toml no empieza por https://; indica la dirección https del editor"},
    {"the feed's url is not valid; check it in catalog.toml",
     "la url de la fuente no es válida; revísala en catalog.toml"},
    {"the feed's url redirects to an address that is not https; check the feed's url in catalog.toml",
     "la url de la fuente redirige a una dirección que no es https; revisa la url de la fuente en catalog.toml"},
    {"the install could not be followed; try again", "no se pudo seguir la instalación; vuelve a intentarlo"},
    {"the installation was cancelled; try again to install it",
     "se canceló la instalación; vuelve a intentarlo para instalarla"},
    {"the installer ended with an error; try again", "el instalador terminó con un error; vuelve a intentarlo"},
    {"the local catalog", "el catálogo local"},
    {"the server answered {status}; check the release's download address in the catalog",
     "el servidor respondió {status}; revisa la dirección de descarga de la versión en el catálogo"},
    {"the server answered {status}; try again later", "el servidor respondió {status}; vuelve a intentarlo más tarde"},
    {"the server could not be found; check the connection and the download address",
     "no se encontró el servidor; revisa la conexión y la dirección de descarga"},
    {"the server could not be reached; check the connection and try again",
     "no se pudo contactar con el servidor; revisa la conexión y vuelve a intentarlo"},
    {"the server redirected too many times; check the download address in the catalog",
     "el servidor redirigió demasiadas veces; revisa la dirección de descarga en el catálogo"},
    {"the server's answer had headers too large to accept; check the download address in the catalog",
     "la respuesta del servidor tenía encabezados demasiado grandes para aceptarlos; revisa la dirección de "
     "descarga en el catálogo"},
    {"yesterday", "ayer"},
    {"{count} updates are available", "Hay {count} actualizaciones disponibles"},
    {"{file} could not be read in full; the app records that could be read are used, and the file as it was "
     "is kept beside it as {copy}. Apps missing from the list can be installed again.",
     "{file} no se pudo leer entero; se usan los registros de aplicaciones que se pudieron leer, y el archivo tal "
     "como estaba se guarda a su lado como {copy}. Las aplicaciones que falten en la lista se pueden volver a "
     "instalar."},
    {"{file} could not be read in full; the settings that could be read are used, and the file as it was is kept "
     "beside it as {copy}. Check your settings.",
     "{file} no se pudo leer entero; se usan los ajustes que se pudieron leer, y el archivo tal como estaba se "
     "guarda a su lado como {copy}. Revisa tus ajustes."},
    {"{file} could not be read, so Suite OV leaves it as it is until the next start; check the file and its "
     "permissions",
     "{file} no se pudo leer, así que Suite OV lo deja como está hasta el próximo inicio; revisa el archivo y sus "
     "permisos"},
    {"{name} couldn't be opened: {e}", "{name} no se pudo abrir: {e}"},
    {"{name} is an example app: there is nothing to open yet.",
     "{name} es una aplicación de ejemplo: todavía no hay nada que abrir."},
    {"{name} is not available for Linux", "{name} no está disponible para Linux"},
    {"{name} isn't installed yet; install it, then open it.",
     "{name} aún no está instalada; instálala y después ábrela."},
    {"{name} launch options", "Opciones de inicio de {name}"},
    {"{name} updated to {v}", "{name} actualizada a {v}"},
    {"{name} was opened", "{name} se abrió"},
    {"{name} was uninstalled", "{name} se desinstaló"},
    {"{name} was uninstalled, but some files could not be deleted; close the app, then delete {folder}",
     "{name} se desinstaló, pero algunos archivos no se pudieron eliminar; cierra la aplicación y elimina "
     "{folder}"},
    {"{name} wasn't opened: a quote in its launch options isn't closed.",
     "{name} no se abrió: una comilla de sus opciones de inicio no está cerrada."},
    {"{name} wasn't opened: the feed names a program outside the app's install folder; tell the feed's "
     "publisher.",
     "{name} no se abrió: el feed indica un programa fuera de la carpeta de instalación de la aplicación; "
     "avisa a quien publica el feed."},
    {"{name} {v} is available", "{name} {v} está disponible"},
    {"{n} days ago", "hace {n} días"},
    {"{n} h ago", "hace {n} h"},
    {"{n} min ago", "hace {n} min"},
    {"{program} could not be started; install it, then try again",
     "no se pudo iniciar {program}; instálalo y vuelve a intentarlo"},
    {"{version} (latest release)", "{version} (última versión)"},
});

// [SECTION] Its order

// With the lookup's own comparison: the index (from 0) of the first row whose key is not
// above the one before it, which the compiler shows when the check below fails.
constexpr std::size_t first_row_out_of_order() {
    // Starts at 1 because row 0 has no row before it. Comparing neighbours is enough: if each key
    // is above the one before it, the whole table is in order.
    for (std::size_t i = 1; i < kTable.size(); ++i) {
        // Written as "not below" so that an equal key is caught as well as a smaller one; the
        // search in `tr` would only ever find the first of two equal rows. A key that is the start
        // of another sorts first, and bytes compare as unsigned, so non-ASCII characters come
        // after ASCII ones. That gives the order "Uninstall", "Uninstall {name}?", "Uninstall…":
        // the end of the text, then a space, then the first byte of the ellipsis.
        if (!(kTable[i - 1].english < kTable[i].english)) return i;
    }
    // The row count can't be the index of a row, so it serves as the answer for a table in good
    // order.
    return kTable.size();
}
// Worked out by the compiler, so the check costs nothing when the program runs. Rows are counted
// from 0 in the table, not in source lines: a value of 3 means the fourth row has a key that is
// equal to or below the third one's.
constexpr std::size_t kFirstRowOutOfOrder = first_row_out_of_order();
// Stops the build because the mistake would be quiet at run time: a binary search over rows out of
// order can miss a key that is there, and `tr` would then show the English text as if no
// translation existed. Only the order of the English keys is checked. That the Spanish text uses
// the same placeholder names as its key is up to whoever edits the row.
static_assert(kFirstRowOutOfOrder == kTable.size(),
              "a translation row is out of byte order or repeats a key: move it to its place or remove it");

}  // namespace

// [SECTION] Lookup and placeholders

bool resolve(Language language) {
    // Reduces the language setting to the yes-or-no value that the functions below take as
    // `spanish`. An explicit choice is answered at once, without asking the platform. There is no
    // default case, so a language added to the enum later would reach the platform check after the
    // switch until it gets a case of its own.
    switch (language) {
        case Language::Spanish: return true;
        case Language::English: return false;
        // Leaves the switch, not the function: the automatic setting is decided by the return
        // below.
        case Language::Auto: break;
    }
    // With the automatic setting, Spanish is used only when the system's interface language is
    // Spanish, and every other language gets English. The platform is asked on each such call and
    // nothing is remembered here, so the answer is as current as what the platform reports.
    return platform::ui_primary_language() == platform::kPrimaryLanguageSpanish;
}

// The English text is itself the key, so there is no separate English table and a text without a
// row still shows something readable. The result is a view: a translation points into the table
// and lasts as long as the program, but an English or unknown text points at the caller's own
// `key`. A caller that passes a temporary string must copy the result before that string goes
// away.
std::string_view tr(bool spanish, std::string_view key) {
    // English skips the search, so a key without a Spanish row makes no difference here.
    if (!spanish) return key;
    // Finds the first row whose key is not below `key`, halving the range at each step. The
    // comparison takes the row first and the searched text second, as std::lower_bound requires,
    // and must agree with the one used by the compile-time order check; changing only one of them
    // would break the lookup.
    const auto it = std::lower_bound(kTable.begin(), kTable.end(), key,
                                     [](const Translation& row, std::string_view k) { return row.english < k; });
    // The end test comes first because a key above the last row has no row to look at. The
    // equality test is needed because the search returns the place where a key would go, even if
    // it is absent: "Appz" lands on the row "Ask for permission once when updating all apps",
    // fails the test and comes back unchanged. The match is exact, including capitals and a
    // closing ellipsis, which is why "Is a directory" and "is a directory" have separate rows.
    return it != kTable.end() && it->english == key ? it->spanish : key;
}

// Translates a text that may carry a number at its end, which a plain table lookup could not match
// because the number varies. The two numbered forms are tried first, then the text as a whole. The
// result owns its characters, unlike that of `tr`, so it does not depend on how long `text` lives.
std::string system_text(bool spanish, std::string_view text) {
    if (!spanish) return std::string(text);
    // These two strings are also keys in the table and must stay identical to them. If one side
    // were reworded alone, `tr` would find no row and the English form would be filled in instead.
    for (const std::string_view form : {"exit code: {n}", "signal: {n}"}) {
        // Everything before the placeholder: "exit code: " with 11 characters, or "signal: " with
        // 8. Both forms contain a '{', so the cut always falls inside the string.
        const std::string_view prefix = form.substr(0, form.find('{'));
        // For "exit code: 5" the part from position 11 on is "5", and the result is "código de
        // salida: 5". The rest of the text is put in as it stands, without a check that it is a
        // number, so extra words after the number are kept too. The form must open the text; one
        // in the middle of a longer message is not recognised. Passing true is enough, since the
        // English case has already returned.
        if (text.starts_with(prefix)) return fill(tr(true, form), {{"n", text.substr(prefix.size())}});
    }
    // Looks up the complete text, for example "Permission denied". One without a row, or one that
    // differs by as little as a trailing space or line break, is returned unchanged.
    return std::string(tr(true, text));
}

// A view of the table itself, not a copy. It stays valid for the whole run, its rows can't be
// changed through it, and they come in the byte order of their English keys.
std::span<const Translation> translation_table() { return kTable; }

// Lets a caller write the names and values as a braced list inside the call. The pairs hold views,
// so a temporary such as the result of std::to_string is fine as a value: it lives until the full
// expression with the call ends, and by then the text has been built.
std::string fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    // The span only points at the list's elements, which outlive this call. Passing a span picks
    // the other overload, so this does not call itself.
    return fill(text, std::span(values.begin(), values.size()));
}

// Replaces each {name} in one pass from left to right. Inserted values are not scanned again, so
// braces inside them have no effect: with `name` = "{v}" and `v` = "2.0", "{name} {v} is
// available" becomes "{v} 2.0 is available". The result is a new string that keeps no view of the
// text or the values.
std::string fill(std::string_view text, std::span<const std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    // Room for the text with its placeholders still in it. Longer values make the string grow, so
    // this is a starting size and not a limit.
    out.reserve(text.size());
    // The position of the first character not yet handled. What lies before it has been copied or
    // replaced, and each round moves it past at least the brace it found, so the loop ends.
    std::size_t i = 0;
    // `open` is set in the condition itself, before anything reads it. Each search starts at `i`,
    // so a brace already dealt with is not found again.
    for (std::size_t open; (open = text.find('{', i)) != std::string_view::npos;) {
        // Copies the plain text between the last handled position and this brace. Two placeholders
        // side by side give an empty piece here, which adds nothing.
        out.append(text.substr(i, open - i));
        // Starts just after the brace. If the brace is the last character, this is an empty view
        // and not an error, and the test below then finds no match.
        const std::string_view rest = text.substr(open + 1);
        // Values are tried in the order given, so if a name is listed twice the first one is used.
        // A value whose name does not occur in the text is simply not used.
        const auto match = std::find_if(values.begin(), values.end(), [rest](const auto& value) {
            // The closing brace must follow the name directly. A value named "n" therefore does
            // not match "{name}": after the "n" comes "ame}", not '}'. Because of this, short and
            // long names can be listed in either order. Spaces or other capitals inside the braces
            // also prevent a match.
            return rest.starts_with(value.first) && rest.substr(value.first.size()).starts_with('}');
        });
        // No value fits this brace, either because the name is not listed or because the brace is
        // ordinary text.
        if (match == values.end()) {
            // Only the brace itself is written. The characters after it are then copied as plain
            // text, so an unknown "{foo}" appears in the output as it is, which makes a misspelled
            // placeholder in a translation visible on screen.
            out.push_back('{');
            // Resumes right after the brace and not after the next '}', so a real placeholder that
            // follows closely is still found. With `n` = "5", "{{n}}" becomes "{5}": the first
            // brace is kept, the inner placeholder is replaced and the last brace is copied.
            // Doubling a brace is thus no way to escape a placeholder.
            i = open + 1;
        } else {
            // The value goes in as it is. An empty one removes the placeholder and leaves the
            // spaces around it.
            out.append(match->second);
            // Steps over the opening brace, the name and the closing brace. In "hace {n} min" the
            // brace is at 5 and the name has length 1, so `i` becomes 5 + 1 + 1 + 1 = 8, the space
            // before "min".
            i = open + 1 + match->first.size() + 1;
        }
    }
    // Adds what follows the last brace handled, or the whole text if it has none. When a
    // placeholder ends the text, `i` equals its length, for which substr gives an empty view; it
    // throws only for a position beyond that.
    out.append(text.substr(i));
    return out;
}

}  // namespace ov
