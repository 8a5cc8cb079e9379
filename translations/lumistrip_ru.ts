<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Choices</name>
    <message>
        <source>Stretch</source>
        <translation>Растянуть</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>По размеру</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Замостить</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Зеркало</translation>
    </message>
    <message>
        <source>Seamless</source>
        <translation>Бесшовно</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Градиент</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Ступени</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>Точки</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>Волна</translation>
    </message>
    <message>
        <source>RGB Cycle</source>
        <translation>Цикл RGB</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Внизу</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Вверху</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Слева</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Справа</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>Кошка</translation>
    </message>
    <message>
        <source>Parrot</source>
        <translation>Попугай</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Лошадь</translation>
    </message>
</context>
<context>
    <name>CpuPetManager</name>
    <message>
        <source>CPU %1 %</source>
        <translation>ЦП %1 %</translation>
    </message>
</context>
<context>
    <name>StripNotice</name>
    <message>
        <source>The strip is hidden: no compositing manager is running, and without one the strip cannot be see-through and would cover your panel. It comes back by itself when one starts (picom, for example, or compositing switched on in your desktop&apos;s settings).</source>
        <translation>Полоса скрыта: диспетчер композиции не запущен, а без него полоса не может быть прозрачной и закрыла бы вашу панель. Она появится сама, как только он будет запущен (например, picom или композиция, включённая в настройках вашего рабочего стола).</translation>
    </message>
    <message>
        <source>No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway and other wlroots desktops do). Choose an X11 session when you log in to see the strip.</source>
        <translation>Нет панели для оформления: эта среда Wayland не позволяет программам располагаться поверх её панели (KDE Plasma, sway и другие среды на wlroots позволяют). Чтобы увидеть полосу, выберите сеанс X11 при входе в систему.</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that hides itself keeps none). The strip appears as soon as one does.</source>
        <translation>Нет панели для оформления: Lumistrip не нашёл панели, которая оставляет свободным край экрана (автоматически скрывающаяся панель его не оставляет). Полоса появится, как только такая панель найдётся.</translation>
    </message>
    <message>
        <source>No panel to dress: %1 draws its panels inside the desktop itself, and the strip can lie only over an edge of the screen that one keeps free. None does now (a panel that hides itself keeps none).</source>
        <translation>Нет панели для оформления: %1 рисует свои панели внутри самого рабочего стола, а полоса может располагаться только над краем экрана, который панель оставляет свободным. Сейчас такой панели нет (автоматически скрывающаяся панель край не оставляет).</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least half of that edge). The strip appears as soon as one starts.</source>
        <translation>Нет панели для оформления: Lumistrip не нашёл панели вдоль края экрана (занимающей хотя бы половину этого края). Полоса появится, как только такая панель запустится.</translation>
    </message>
</context>
<context>
    <name>TrayApp</name>
    <message>
        <source>Enable Overlay</source>
        <translation>Включить оверлей</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Включить визуализатор</translation>
    </message>
    <message>
        <source>Enable CPU Pet</source>
        <translation>Включить питомца ЦП</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>lumistrip::SettingsDialog</name>
    <message>
        <source>Pet drawn for a dark panel</source>
        <translation>Питомец для тёмной панели</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Запускать при входе</translation>
    </message>
    <message>
        <source>Force dark taskbar</source>
        <translation>Тёмная панель задач</translation>
    </message>
    <message>
        <source>Start with Windows</source>
        <translation>Запускать с Windows</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Welcome to Lumistrip!&lt;/h3&gt;&lt;b&gt;Display Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choose Background:&lt;/b&gt; Select a GIF or image for your taskbar.&lt;br&gt;&amp;bull; &lt;b&gt;Mode:&lt;/b&gt; Control how the image is displayed (stretch, fit, tile).&lt;br&gt;&amp;bull; &lt;b&gt;Opacity:&lt;/b&gt; Change the transparency of the background (max 90%).&lt;br&gt;&amp;bull; &lt;b&gt;X/Y Offset:&lt;/b&gt; Pan the image left/right and up/down in &apos;Fit&apos; mode.&lt;br&gt;&lt;br&gt;&lt;b&gt;Visualizer Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Visualizer:&lt;/b&gt; Show an audio visualizer that reacts to system sound.&lt;br&gt;&amp;bull; &lt;b&gt;Height/Width/Position:&lt;/b&gt; Customize the size and location of the visualizer.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pet Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Pet:&lt;/b&gt; Show an animated pet in your system tray that reacts to CPU usage.&lt;br&gt;&amp;bull; &lt;b&gt;Pet Tint &amp; Opacity:&lt;/b&gt; Apply a custom color overlay and control its transparency.&lt;br&gt;&lt;br&gt;&lt;b&gt;System Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Let the app launch automatically when you log in.</source>
        <translation>&lt;h3&gt;Добро пожаловать в Lumistrip!&lt;/h3&gt;&lt;b&gt;Вкладка «Экран»:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Выбрать фон:&lt;/b&gt; выбор GIF или изображения для панели задач.&lt;br&gt;&amp;bull; &lt;b&gt;Режим:&lt;/b&gt; способ отображения изображения (растянуть, по размеру, замостить).&lt;br&gt;&amp;bull; &lt;b&gt;Непрозрачность:&lt;/b&gt; изменяет прозрачность фона (не более 90 %).&lt;br&gt;&amp;bull; &lt;b&gt;Смещение по X/Y:&lt;/b&gt; сдвигает изображение влево/вправо и вверх/вниз в режиме «По размеру».&lt;br&gt;&lt;br&gt;&lt;b&gt;Вкладка «Визуализатор»:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Включить визуализатор:&lt;/b&gt; показывает аудиовизуализатор, который реагирует на системный звук.&lt;br&gt;&amp;bull; &lt;b&gt;Высота/Ширина/Положение:&lt;/b&gt; настройка размера и расположения визуализатора.&lt;br&gt;&lt;br&gt;&lt;b&gt;Вкладка «Питомец»:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Включить питомца:&lt;/b&gt; показывает в области уведомлений анимированного питомца, который реагирует на загрузку ЦП.&lt;br&gt;&amp;bull; &lt;b&gt;Оттенок и непрозрачность:&lt;/b&gt; накладывает на питомца выбранный цвет и регулирует его прозрачность.&lt;br&gt;&lt;br&gt;&lt;b&gt;Вкладка «Система»:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; приложение будет запускаться автоматически при входе в систему.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Choose Image or Animation</source>
        <translation>Выбор изображения или анимации</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Файлы изображений</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Экран</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>Визуализатор</translation>
    </message>
    <message>
        <source>Pet</source>
        <translation>Питомец</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>MORE</source>
        <translation>ЕЩЁ</translation>
    </message>
    <message>
        <source>%1 Settings</source>
        <translation>Настройки %1</translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation>Выбрать фон</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Режим:</translation>
    </message>
    <message>
        <source>Panel edge:</source>
        <translation>Положение панели:</translation>
    </message>
    <message>
        <source>Opacity (Max 90%):</source>
        <translation>Непрозрачность (макс. 90 %):</translation>
    </message>
    <message>
        <source>Background X Offset:</source>
        <translation>Смещение фона по X:</translation>
    </message>
    <message>
        <source>Background Y Offset:</source>
        <translation>Смещение фона по Y:</translation>
    </message>
    <message>
        <source>(Offsets are for &apos;Fit&apos; mode only)</source>
        <translation>(Смещение только в режиме «По размеру»)</translation>
    </message>
    <message>
        <source>Enable Glass Effect</source>
        <translation>Включить эффект стекла</translation>
    </message>
    <message>
        <source>Visualizer:</source>
        <translation>Визуализатор:</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Включить визуализатор</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Тема:</translation>
    </message>
    <message>
        <source>Choose Color</source>
        <translation>Выбрать цвет</translation>
    </message>
    <message>
        <source>Viz Opacity:</source>
        <translation>Непрозрачность полос:</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>Sensitivity:</source>
        <translation>Чувствительность:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Положение:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Ширина:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Высота:</translation>
    </message>
    <message>
        <source>Enable Pet</source>
        <translation>Включить питомца</translation>
    </message>
    <message>
        <source>Open pets folder</source>
        <translation>Открыть папку питомцев</translation>
    </message>
    <message>
        <source>Animal:</source>
        <translation>Животное:</translation>
    </message>
    <message>
        <source>Enable Pet Tint</source>
        <translation>Включить оттенок</translation>
    </message>
    <message>
        <source>Choose Pet Tint</source>
        <translation>Выбрать оттенок</translation>
    </message>
    <message>
        <source>Tint Opacity:</source>
        <translation>Непрозрачность оттенка:</translation>
    </message>
    <message>
        <source>Enable Overlay</source>
        <translation>Включить оверлей</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Как в системе</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Язык:</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Visit %1</source>
        <translation>Посетить %1</translation>
    </message>
    <message>
        <source>How to Use Lumistrip</source>
        <translation>Как пользоваться Lumistrip</translation>
    </message>
</context>
</TS>
