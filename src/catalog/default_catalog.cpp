/*
 * Holds the starting catalog and a table of example apps as compile-time constants and hands both
 * out as views, without copying or parsing anything. The catalog is TOML text with one block for
 * each of six apps. Heron and Plover name a program to open and carry a release, while the other
 * four are marked coming_soon and have neither. A mistake in the text is therefore not caught when
 * this is compiled; it shows up only when the text is read as a catalog.
 */
#include "catalog/default_catalog.h"

#include <array>

namespace ov {
namespace {

// Written to disk byte for byte. Windows paths are literal strings so their backslashes stay.
constexpr std::string_view catalog_text =
    R"toml(# Catálogo de la suite Orvane: cada app se describe en su propio bloque [[apps]].
# Con program y program_args, el botón «Abrir» inicia un programa de este equipo.
# Con coming_soon = true, la app se muestra como próximamente y aún no se puede instalar.
# glyph elige el logotipo dibujado: heron, finch, linnet, kestrel, plover o egret.

[[apps]]
id = "heron"
name = "Orvane Heron"
tagline = "Tu día, de un vistazo"
headline = "Reúne tareas, citas y avisos en un solo tablero que se pone al día solo."
about = "Heron ordena el trabajo del día en columnas según su urgencia. Funciona sin conexión y guarda todo en este equipo."
color = [197, 57, 118]
ink_light = [176, 40, 100]
ink_dark = [255, 122, 176]
glyph = "heron"
publisher = "Orvane"
website = "https://orvane.dev/heron"
platforms = "Windows"
program = "wscript.exe"
program_args = ['%USERPROFILE%\Desktop\orvane-heron\Heron.vbs']
features = [{ title = "Tablero diario", text = "Tareas, citas y avisos del día reunidos en una sola vista." }, { title = "Semáforo", text = "Cada tarea lleva un color según lo que apremia." }, { title = "Sin conexión", text = "Los datos se quedan en este equipo y no salen de él." }]
releases = [{ version = "1.0.0", date = "2026-11-16", notes = ["Primera versión estable, con tablero diario y semáforo de tareas."] }]

[[apps]]
id = "finch"
name = "Orvane Finch"
tagline = "Cuentas claras en casa"
headline = "Lleva los gastos y los presupuestos del hogar sin pelearte con hojas de cálculo."
color = [37, 99, 235]
ink_light = [29, 78, 216]
ink_dark = [125, 170, 255]
glyph = "finch"
publisher = "Orvane"
coming_soon = true

[[apps]]
id = "linnet"
name = "Orvane Linnet"
tagline = "Notas que se encuentran"
headline = "Apunta ideas al vuelo y encuéntralas al instante con una búsqueda por todo el texto."
color = [232, 155, 12]
ink_light = [180, 110, 0]
ink_dark = [255, 196, 87]
glyph = "linnet"
publisher = "Orvane"
coming_soon = true

[[apps]]
id = "kestrel"
name = "Orvane Kestrel"
tagline = "Tu equipo, bajo control"
headline = "Vigila el procesador, la memoria y el disco, y avisa antes de que se agoten."
color = [124, 58, 237]
ink_light = [106, 40, 217]
ink_dark = [184, 156, 255]
glyph = "kestrel"
publisher = "Orvane"
coming_soon = true

[[apps]]
id = "plover"
name = "Orvane Plover"
tagline = "Caja y tienda en uno"
headline = "Cobra, controla el inventario y cierra la caja del día desde el mismo mostrador."
about = "Plover es un punto de venta de escritorio para comercios pequeños. Imprime tiques y descuenta las existencias con cada venta."
color = [15, 122, 74]
ink_light = [12, 106, 63]
ink_dark = [94, 220, 140]
glyph = "plover"
publisher = "Orvane"
website = "https://orvane.dev/plover"
platforms = "Windows"
program = '%USERPROFILE%\Desktop\suite OV\plover-desk\target\release\plover-desk.exe'
features = [{ title = "Cobro rápido", text = "Añade productos con el lector de códigos y cobra en segundos." }, { title = "Inventario", text = "Las existencias se actualizan solas con cada venta." }, { title = "Cierre de caja", text = "Un resumen del día con efectivo, tarjeta y devoluciones." }]
releases = [{ version = "0.1.0", date = "2026-11-24", notes = ["Primera versión de prueba para tiendas pequeñas."] }]

[[apps]]
id = "egret"
name = "Orvane Egret"
tagline = "Copias sin preocupaciones"
headline = "Guarda cada noche una copia de tus carpetas importantes sin que tengas que acordarte."
color = [14, 116, 144]
ink_light = [12, 98, 122]
ink_dark = [103, 212, 236]
glyph = "egret"
publisher = "Orvane"
coming_soon = true
)toml";

// The ids here are separate from those in the catalog text above; none of the twelve has a block
// there. The array size must follow the number of rows: one row too many does not compile, but one
// too few compiles and leaves a last element with an empty id and version.
constexpr std::array<ExampleApp, 12> examples{{
    {"alder", "0.20.1"},
    {"birch", "0.20.1"},
    {"juniper", "0.24.1"},
    {"hazel", "0.18.1"},
    {"larch", "0.20.1"},
    {"rowan", "0.12.0"},
    {"aspen", "0.4.1"},
    {"maple", "0.21.1"},
    {"willow", "0.23.1"},
    {"spruce", "0.41.0"},
    {"poplar", "0.20.1"},
    {"linden", "0.18.1"},
}};

}  // namespace

// The view covers the raw string from its first # to the line end after the last block, since the
// literal opens and closes without extra blank lines. It points at static storage, so callers may
// keep it for the whole run.
std::string_view default_catalog_text() { return catalog_text; }

// The span refers to the constant table itself, in the order written there, and stays valid for
// the whole run. Its length comes from the array, so callers need no count of their own.
std::span<const ExampleApp> example_apps() { return examples; }

}  // namespace ov
